# Generates the texture images the effect filters load by name (face-melt
# mask, stripe and line displacement maps, glitch and eye textures, colour
# overlays) into <build>/resources/images. The eye glow, "glowPurple.png",
# is one of the lens-flare textures (tools/flare_textures) and drawn there only.
add_executable(vl_render_textures ${VL_TOOL_DIR}/generate.cpp)
target_link_libraries(vl_render_textures PRIVATE Qt6::Gui)
target_compile_options(vl_render_textures PRIVATE -Wall -Wextra -Werror)
set_target_properties(vl_render_textures PROPERTIES AUTOMOC OFF)

set(_vl_render_texture_names faceMeltMask.png offsetStripes.jpg linesHorizontal2.png linesVertical2.png
    rainbowGlitch.png tornPaper1.png hotColdColors.png)
set(_vl_render_texture_outputs)
foreach(_name IN LISTS _vl_render_texture_names)
  list(APPEND _vl_render_texture_outputs ${VISTALOOM_RESOURCE_DIR}/images/${_name})
endforeach()
add_custom_command(OUTPUT ${_vl_render_texture_outputs}
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
          $<TARGET_FILE:vl_render_textures> ${VISTALOOM_RESOURCE_DIR}/images
  DEPENDS vl_render_textures
  COMMENT "Generating effect filter textures"
  VERBATIM)
add_custom_target(vl_render_textures_generated DEPENDS ${_vl_render_texture_outputs})
# vl_resources is defined after tools/, so attach once the whole tree is read.
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR}
  CALL add_dependencies vl_resources vl_render_textures_generated)
