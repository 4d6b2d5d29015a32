# Draws the project options alert's button images ("project-copy-icon.png",
# "project-delete-icon.png", "project-cancel-icon.png") into
# <build>/resources/images.
add_executable(vl_project_icons ${VL_TOOL_DIR}/generate.cpp)
target_include_directories(vl_project_icons PRIVATE ${PROJECT_SOURCE_DIR}/tools)
target_link_libraries(vl_project_icons PRIVATE Qt6::Gui)
target_compile_options(vl_project_icons PRIVATE -Wall -Wextra -Werror)
set_target_properties(vl_project_icons PROPERTIES AUTOMOC OFF)

set(_vl_project_icons_out)
foreach(_n copy delete cancel)
  list(APPEND _vl_project_icons_out ${VISTALOOM_RESOURCE_DIR}/images/project-${_n}-icon.png)
endforeach()
add_custom_command(OUTPUT ${_vl_project_icons_out}
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
          $<TARGET_FILE:vl_project_icons> ${VISTALOOM_RESOURCE_DIR}/images
  DEPENDS vl_project_icons
  COMMENT "Generating project option icons"
  VERBATIM)
add_custom_target(vl_project_icons_generated DEPENDS ${_vl_project_icons_out})
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR}
  CALL add_dependencies vl_resources vl_project_icons_generated)
