# Draws the settings screen's row icons ("settings-<name>.png" and the
# "-highlighted" form of each) into <build>/resources/images.
add_executable(vl_settings_icons ${VL_TOOL_DIR}/generate.cpp)
target_include_directories(vl_settings_icons PRIVATE ${PROJECT_SOURCE_DIR}/tools)
target_link_libraries(vl_settings_icons PRIVATE Qt6::Gui)
target_compile_options(vl_settings_icons PRIVATE -Wall -Wextra -Werror)
set_target_properties(vl_settings_icons PROPERTIES AUTOMOC OFF)

set(_vl_settings_icon_names globe video help image more newsletter info tos mail instagram twitter facebook build)
set(_vl_settings_icons_out)
foreach(_n IN LISTS _vl_settings_icon_names)
  list(APPEND _vl_settings_icons_out ${VISTALOOM_RESOURCE_DIR}/images/settings-${_n}.png
                                     ${VISTALOOM_RESOURCE_DIR}/images/settings-${_n}-highlighted.png)
endforeach()
add_custom_command(OUTPUT ${_vl_settings_icons_out}
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
          $<TARGET_FILE:vl_settings_icons> ${VISTALOOM_RESOURCE_DIR}/images
  DEPENDS vl_settings_icons
  COMMENT "Generating settings icons"
  VERBATIM)
add_custom_target(vl_settings_icons_generated DEPENDS ${_vl_settings_icons_out})
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR}
  CALL add_dependencies vl_resources vl_settings_icons_generated)
