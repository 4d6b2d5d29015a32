# Generates the video clips the program loads by name (the sample sky video
# first) into <build>/resources/videos. The encoder part is a small library
# the media tests use to write clips of their own. The clips are rewritten
# only when the generator changes; a stamp file stands for them.
add_library(vl_clip_encoder STATIC ${VL_TOOL_DIR}/ClipEncoder.cpp ${VL_TOOL_DIR}/Clips.cpp
            ${VL_TOOL_DIR}/DemoClips.cpp)
target_include_directories(vl_clip_encoder PUBLIC ${VL_TOOL_DIR})
target_link_libraries(vl_clip_encoder PUBLIC Qt6::Gui PkgConfig::FFMPEG)
target_compile_options(vl_clip_encoder PRIVATE -Wall -Wextra -Werror)
set_target_properties(vl_clip_encoder PROPERTIES AUTOMOC OFF)

add_executable(vl_make_clips ${VL_TOOL_DIR}/main.cpp)
target_link_libraries(vl_make_clips PRIVATE vl_clip_encoder)
target_compile_options(vl_make_clips PRIVATE -Wall -Wextra -Werror)
set_target_properties(vl_make_clips PROPERTIES AUTOMOC OFF)

set(_vl_clips_stamp ${CMAKE_BINARY_DIR}/tools/make_clips.stamp)
add_custom_command(OUTPUT ${_vl_clips_stamp}
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
          $<TARGET_FILE:vl_make_clips> ${VISTALOOM_RESOURCE_DIR}/videos ${_vl_clips_stamp}
  DEPENDS vl_make_clips
  COMMENT "Generating video clips"
  VERBATIM)
add_custom_target(vl_clips_generated DEPENDS ${_vl_clips_stamp})
# vl_resources is defined after tools/, so attach once the whole tree is read.
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR}
  CALL add_dependencies vl_resources vl_clips_generated)
