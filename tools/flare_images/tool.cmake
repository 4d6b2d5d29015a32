# Draws the element handles into <build>/resources/images (the lens-flare
# pictures come from tools/flare_textures).
add_executable(vl_flare_images ${VL_TOOL_DIR}/generate.cpp)
target_include_directories(vl_flare_images PRIVATE ${PROJECT_SOURCE_DIR}/tools)
target_link_libraries(vl_flare_images PRIVATE Qt6::Gui)
target_compile_options(vl_flare_images PRIVATE -Wall -Wextra -Werror)
set_target_properties(vl_flare_images PROPERTIES AUTOMOC OFF)

set(_vl_flare_image_names
    element_close.png element_stretch.png element_flip.png element_center.png element_shadow.png)
set(_vl_flare_image_outputs)
foreach(_name IN LISTS _vl_flare_image_names)
  list(APPEND _vl_flare_image_outputs ${VISTALOOM_RESOURCE_DIR}/images/${_name})
endforeach()
add_custom_command(OUTPUT ${_vl_flare_image_outputs}
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
          $<TARGET_FILE:vl_flare_images> ${VISTALOOM_RESOURCE_DIR}/images
  DEPENDS vl_flare_images
  COMMENT "Generating element handles"
  VERBATIM)
add_custom_target(vl_flare_images_generated DEPENDS ${_vl_flare_image_outputs})
# vl_resources is defined after tools/, so attach once the whole tree is read.
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR}
  CALL add_dependencies vl_resources vl_flare_images_generated)
