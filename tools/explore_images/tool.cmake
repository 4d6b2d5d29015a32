# Draws the explore screen's title picture ("title_big.png") into
# <build>/resources/images.
add_executable(vl_explore_images ${VL_TOOL_DIR}/generate.cpp)
target_link_libraries(vl_explore_images PRIVATE Qt6::Gui)
target_compile_options(vl_explore_images PRIVATE -Wall -Wextra -Werror)
set_target_properties(vl_explore_images PROPERTIES AUTOMOC OFF)

set(_vl_explore_images_out ${VISTALOOM_RESOURCE_DIR}/images/title_big.png)
add_custom_command(OUTPUT ${_vl_explore_images_out}
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
          $<TARGET_FILE:vl_explore_images> ${VISTALOOM_RESOURCE_DIR}/images
  DEPENDS vl_explore_images
  COMMENT "Generating the explore title picture"
  VERBATIM)
add_custom_target(vl_explore_images_generated DEPENDS ${_vl_explore_images_out})
# vl_resources is defined after tools/, so attach once the whole tree is read.
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR}
  CALL add_dependencies vl_resources vl_explore_images_generated)
