# Generates every image the catalogue tables name (look-up tables, skies,
# elements, water textures, masks, icons, demo pictures) plus the
# fixed images the program loads by name, into <build>/resources/images.
# The generator reads the tables, so it reruns whenever a table or its own
# source changes; a stamp file stands for its many outputs.
add_executable(vl_catalogue_images ${VL_TOOL_DIR}/generate.cpp ${VL_TOOL_DIR}/Painters.cpp ${VL_TOOL_DIR}/Hero.cpp
               ${VL_TOOL_DIR}/Portraits.cpp ${VL_TOOL_DIR}/EditCanvases.cpp
               ${VL_TOOL_DIR}/RenderPlaceholder.cpp
               ${VL_TOOL_DIR}/VideoFxPictures.cpp)
target_link_libraries(vl_catalogue_images PRIVATE Qt6::Gui)
target_compile_options(vl_catalogue_images PRIVATE -Wall -Wextra -Werror)
set_target_properties(vl_catalogue_images PROPERTIES AUTOMOC OFF)

file(GLOB _vl_catalogue_tables CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/tables/*.txt)
set(_vl_catalogue_stamp ${CMAKE_BINARY_DIR}/tools/catalogue_images.stamp)
add_custom_command(OUTPUT ${_vl_catalogue_stamp}
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
          $<TARGET_FILE:vl_catalogue_images> ${PROJECT_SOURCE_DIR}/resources/tables
          ${VISTALOOM_RESOURCE_DIR}/images ${_vl_catalogue_stamp}
  DEPENDS vl_catalogue_images ${_vl_catalogue_tables}
  COMMENT "Generating catalogue images"
  VERBATIM)
add_custom_target(vl_catalogue_images_generated DEPENDS ${_vl_catalogue_stamp})
# vl_resources is defined after tools/, so attach once the whole tree is read.
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR}
  CALL add_dependencies vl_resources vl_catalogue_images_generated)
