# Paints the lens-flare textures (every picture the flare presets name) into
# <build>/resources/images. The pictures are a pure function of the
# generator's source, so it reruns only when that changes; a stamp file
# stands for its outputs.
add_executable(vl_flare_textures ${VL_TOOL_DIR}/generate.cpp ${VL_TOOL_DIR}/Painters.cpp ${VL_TOOL_DIR}/Field.cpp)
target_link_libraries(vl_flare_textures PRIVATE Qt6::Gui)
target_compile_options(vl_flare_textures PRIVATE -Wall -Wextra -Werror)
set_target_properties(vl_flare_textures PROPERTIES AUTOMOC OFF)

set(_vl_flare_texture_stamp ${CMAKE_BINARY_DIR}/tools/flare_textures.stamp)
add_custom_command(OUTPUT ${_vl_flare_texture_stamp}
  COMMAND $<TARGET_FILE:vl_flare_textures> ${VISTALOOM_RESOURCE_DIR}/images ${_vl_flare_texture_stamp}
  DEPENDS vl_flare_textures
  COMMENT "Painting lens-flare textures"
  VERBATIM)
add_custom_target(vl_flare_textures_generated DEPENDS ${_vl_flare_texture_stamp})
# vl_resources is defined after tools/, so attach once the whole tree is read.
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR}
  CALL add_dependencies vl_resources vl_flare_textures_generated)

# Renders each overlay row's icon and picture from its preset: the real
# lens-flare element built offscreen over a dark frame. It links the
# program's libraries and reruns only when the element table, the flare
# table, the textures or the program's code change.
add_executable(vl_flare_icons ${VL_TOOL_DIR}/icons.cpp)
target_link_libraries(vl_flare_icons PRIVATE vl_ui)
target_compile_options(vl_flare_icons PRIVATE -Wall -Wextra -Werror)
target_include_directories(vl_flare_icons PRIVATE ${PROJECT_SOURCE_DIR}/src)
set_target_properties(vl_flare_icons PROPERTIES AUTOMOC OFF)

set(_vl_flare_icon_stamp ${CMAKE_BINARY_DIR}/tools/flare_icons.stamp)
set(_vl_element_table ${PROJECT_SOURCE_DIR}/resources/tables/OEElementTypes.txt)
set(_vl_flare_table ${PROJECT_SOURCE_DIR}/resources/flares/FlarePresets.json)
add_custom_command(OUTPUT ${_vl_flare_icon_stamp}
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
          $<TARGET_FILE:vl_flare_icons> ${_vl_element_table} ${_vl_flare_table}
          ${VISTALOOM_RESOURCE_DIR} ${VISTALOOM_RESOURCE_DIR}/images ${_vl_flare_icon_stamp}
  DEPENDS vl_flare_icons ${_vl_element_table} ${_vl_flare_table} ${_vl_flare_texture_stamp}
  COMMENT "Rendering lens-flare overlay icons"
  VERBATIM)
add_custom_target(vl_flare_icons_generated DEPENDS ${_vl_flare_icon_stamp})
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR}
  CALL add_dependencies vl_resources vl_flare_icons_generated)
