# Draws the editor panels' icons (the tools' line glyphs, the adjustments
# table's icons, the tile placeholders, the video badge and the tools icons)
# into <build>/resources/images. It reads the adjustments table, so it reruns
# when that table or its own source changes; a stamp stands for its outputs.
add_executable(vl_panel_icons ${VL_TOOL_DIR}/generate.cpp ${VL_TOOL_DIR}/Glyphs.cpp
               ${VL_TOOL_DIR}/LayerGlyphs.cpp ${VL_TOOL_DIR}/ImportHelp.cpp)
target_include_directories(vl_panel_icons PRIVATE ${PROJECT_SOURCE_DIR}/tools)
target_link_libraries(vl_panel_icons PRIVATE Qt6::Gui)
target_compile_options(vl_panel_icons PRIVATE -Wall -Wextra -Werror)
set_target_properties(vl_panel_icons PROPERTIES AUTOMOC OFF)

set(_vl_panel_icons_stamp ${CMAKE_BINARY_DIR}/tools/panel_icons.stamp)
add_custom_command(OUTPUT ${_vl_panel_icons_stamp}
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
          $<TARGET_FILE:vl_panel_icons> ${PROJECT_SOURCE_DIR}/resources/tables
          ${VISTALOOM_RESOURCE_DIR}/images ${_vl_panel_icons_stamp}
  DEPENDS vl_panel_icons ${PROJECT_SOURCE_DIR}/resources/tables/adjustment_types_data.txt
  COMMENT "Generating panel icons"
  VERBATIM)
add_custom_target(vl_panel_icons_generated DEPENDS ${_vl_panel_icons_stamp})
# vl_resources is defined after tools/, so attach once the whole tree is read.
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR}
  CALL add_dependencies vl_resources vl_panel_icons_generated)
