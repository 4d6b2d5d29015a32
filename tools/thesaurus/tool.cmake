# Builds the words database of the prompt thesaurus, "words.sqlite3", from
# Debian's English thesaurus (package mythes-en-us) into
# <build>/resources/thesaurus: one row per single-word head with its synonyms.
find_file(VL_MYTHES_EN_US th_en_US_v2.dat PATHS /usr/share/mythes NO_DEFAULT_PATH)
if(NOT VL_MYTHES_EN_US)
  message(FATAL_ERROR "th_en_US_v2.dat not found: install the Debian package mythes-en-us (scripts/packages.txt)")
endif()

add_executable(vl_thesaurus ${VL_TOOL_DIR}/generate.cpp)
target_link_libraries(vl_thesaurus PRIVATE Qt6::Core PkgConfig::SQLITE)
target_compile_options(vl_thesaurus PRIVATE -Wall -Wextra -Werror)
set_target_properties(vl_thesaurus PROPERTIES AUTOMOC OFF)

set(_vl_words_database ${VISTALOOM_RESOURCE_DIR}/thesaurus/words.sqlite3)
add_custom_command(OUTPUT ${_vl_words_database}
  COMMAND $<TARGET_FILE:vl_thesaurus> ${VL_MYTHES_EN_US} ${_vl_words_database}
  DEPENDS vl_thesaurus ${VL_MYTHES_EN_US}
  COMMENT "Building the thesaurus words database"
  VERBATIM)
add_custom_target(vl_thesaurus_generated DEPENDS ${_vl_words_database})
# vl_resources is defined after tools/, so attach once the whole tree is read.
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR}
  CALL add_dependencies vl_resources vl_thesaurus_generated)
