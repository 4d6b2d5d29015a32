# Generates the demonstration photos of the sample-photos screen and their
# depth maps ("depthDemo<n>.jpg", "depthDemo<n>_d.jpg") into
# <build>/resources/images. The scenes are ray-cast, so each map is the true
# depth of its photo.
add_executable(vl_depth_demo ${VL_TOOL_DIR}/generate.cpp)
target_link_libraries(vl_depth_demo PRIVATE Qt6::Gui)
target_compile_options(vl_depth_demo PRIVATE -Wall -Wextra -Werror)
set_target_properties(vl_depth_demo PROPERTIES AUTOMOC OFF)

set(_vl_depth_demo_outputs)
foreach(_n 1 2 3)
  list(APPEND _vl_depth_demo_outputs ${VISTALOOM_RESOURCE_DIR}/images/depthDemo${_n}.jpg
                                     ${VISTALOOM_RESOURCE_DIR}/images/depthDemo${_n}_d.jpg)
endforeach()
add_custom_command(OUTPUT ${_vl_depth_demo_outputs}
  COMMAND $<TARGET_FILE:vl_depth_demo> ${VISTALOOM_RESOURCE_DIR}/images
  DEPENDS vl_depth_demo
  COMMENT "Generating depth demonstration photos"
  VERBATIM)
add_custom_target(vl_depth_demo_generated DEPENDS ${_vl_depth_demo_outputs})
# vl_resources is defined after tools/, so attach once the whole tree is read.
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR}
  CALL add_dependencies vl_resources vl_depth_demo_generated)
