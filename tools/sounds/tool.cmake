# Synthesises the interface sounds the coordinator plays by name (a tick, the
# intro chime, the music arpeggio, the magic shimmer and the analyze blip)
# into <build>/resources/sounds as 16-bit mono AIFF files.
add_executable(vl_sounds ${VL_TOOL_DIR}/generate.cpp)
target_compile_options(vl_sounds PRIVATE -Wall -Wextra -Werror)
set_target_properties(vl_sounds PROPERTIES AUTOMOC OFF)

set(_vl_sound_names defaultSound.aif intro.aif music.aif magic.aif analyze.aif)
set(_vl_sound_outputs)
foreach(_name IN LISTS _vl_sound_names)
  list(APPEND _vl_sound_outputs ${VISTALOOM_RESOURCE_DIR}/sounds/${_name})
endforeach()
add_custom_command(OUTPUT ${_vl_sound_outputs}
  COMMAND $<TARGET_FILE:vl_sounds> ${VISTALOOM_RESOURCE_DIR}/sounds
  DEPENDS vl_sounds
  COMMENT "Generating interface sounds"
  VERBATIM)
add_custom_target(vl_sounds_generated DEPENDS ${_vl_sound_outputs})
# vl_resources is defined after tools/, so attach once the whole tree is read.
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR}
  CALL add_dependencies vl_resources vl_sounds_generated)
