# Renders the picture of each lens-blur type (the row's iconPath) through the
# render core into <build>/resources/images. It links the core library alone
# (no widgets) and reruns only when the blur table, the images it reads (the
# sample photograph, masks and textures of the other generators) or the
# render core change; a stamp file stands for its outputs.
#
# The program and the tests that show the pictures depend on it directly
# rather than through vl_resources: every test waits for vl_resources before
# compiling, and this step waits for the render core to be built.
add_executable(vl_blur_previews ${VL_TOOL_DIR}/generate.cpp)
target_link_libraries(vl_blur_previews PRIVATE vl_core)
target_compile_options(vl_blur_previews PRIVATE -Wall -Wextra -Werror)
set_target_properties(vl_blur_previews PROPERTIES AUTOMOC OFF)

set(_vl_blur_previews_stamp ${CMAKE_BINARY_DIR}/tools/blur_previews.stamp)
add_custom_command(OUTPUT ${_vl_blur_previews_stamp}
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
          $<TARGET_FILE:vl_blur_previews> ${PROJECT_SOURCE_DIR}/resources/tables
          ${VISTALOOM_RESOURCE_DIR}/images ${_vl_blur_previews_stamp}
  DEPENDS vl_blur_previews ${PROJECT_SOURCE_DIR}/resources/tables/blur_types_data.txt
          ${CMAKE_BINARY_DIR}/tools/catalogue_images.stamp ${CMAKE_BINARY_DIR}/tools/stock_masks.stamp
  COMMENT "Rendering the lens-blur type pictures"
  VERBATIM)
add_custom_target(vl_blur_previews_generated ALL DEPENDS ${_vl_blur_previews_stamp})
add_dependencies(vl_blur_previews_generated vl_catalogue_images_generated vl_stock_masks_generated
                 vl_render_textures_generated)
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR}
  CALL add_dependencies vistaloom vl_blur_previews_generated)
