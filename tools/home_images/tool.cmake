# Draws the classic home screen's six feature pictures and the pressed form
# of the project cell's options icon into <build>/resources/images.
add_executable(vl_home_images ${VL_TOOL_DIR}/generate.cpp)
target_include_directories(vl_home_images PRIVATE ${PROJECT_SOURCE_DIR}/tools)
target_link_libraries(vl_home_images PRIVATE Qt6::Gui)
target_compile_options(vl_home_images PRIVATE -Wall -Wextra -Werror)
set_target_properties(vl_home_images PROPERTIES AUTOMOC OFF)

set(_vl_home_images_names home_create0_wide2 home_analyze11 home_replace0_wide2 home_expand0_wide
                          home_portrait2_wide home_remix0_wide settings-more_p)
set(_vl_home_images_out)
foreach(_n IN LISTS _vl_home_images_names)
  list(APPEND _vl_home_images_out ${VISTALOOM_RESOURCE_DIR}/images/${_n}.png)
endforeach()
add_custom_command(OUTPUT ${_vl_home_images_out}
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
          $<TARGET_FILE:vl_home_images> ${VISTALOOM_RESOURCE_DIR}/images
  DEPENDS vl_home_images
  COMMENT "Generating the classic home pictures"
  VERBATIM)
add_custom_target(vl_home_images_generated DEPENDS ${_vl_home_images_out})
# vl_resources is defined after tools/, so attach once the whole tree is read.
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR}
  CALL add_dependencies vl_resources vl_home_images_generated)
