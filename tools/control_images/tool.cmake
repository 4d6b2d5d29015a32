# Draws the small fixed pictures of the control widgets (the white check mark
# of the selection badge) into <build>/resources/images.
add_executable(vl_control_images ${VL_TOOL_DIR}/generate.cpp)
target_include_directories(vl_control_images PRIVATE ${PROJECT_SOURCE_DIR}/tools)
target_link_libraries(vl_control_images PRIVATE Qt6::Gui)
target_compile_options(vl_control_images PRIVATE -Wall -Wextra -Werror)
set_target_properties(vl_control_images PROPERTIES AUTOMOC OFF)

set(_vl_control_images_out ${VISTALOOM_RESOURCE_DIR}/images/checkmark.png)
add_custom_command(OUTPUT ${_vl_control_images_out}
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
          $<TARGET_FILE:vl_control_images> ${VISTALOOM_RESOURCE_DIR}/images
  DEPENDS vl_control_images
  COMMENT "Generating control images"
  VERBATIM)
add_custom_target(vl_control_images_generated DEPENDS ${_vl_control_images_out})
# vl_resources is defined after tools/, so attach once the whole tree is read.
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR}
  CALL add_dependencies vl_resources vl_control_images_generated)
