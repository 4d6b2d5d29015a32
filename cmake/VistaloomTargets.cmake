# Shared settings for every target of our own: warnings are errors here,
# third-party headers come in as system headers so their warnings do not count.
function(vl_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wno-unused-parameter)
  if(VISTALOOM_FUZZ)
    # The fuzz build uses clang, whose warnings differ from the compiler the
    # tree is kept clean with; they are shown but do not stop the build.
    target_compile_options(${target} PRIVATE -Wno-error)
  endif()
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
endfunction()

# Each source folder keeps one or more "sources*.cmake" files that append to
# the list of the layer its files belong to (VL_PLATFORM_SOURCES, VL_CORE_SOURCES,
# VL_UI_SOURCES). Paths in them are relative to that folder.
macro(vl_collect_sources)
  file(GLOB_RECURSE _vl_source_lists CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/*/sources*.cmake)
  list(SORT _vl_source_lists)
  foreach(_list IN LISTS _vl_source_lists)
    get_filename_component(VL_DIR ${_list} DIRECTORY)
    include(${_list})
  endforeach()
endmacro()

# vl_sources(LAYER file...) — used inside sources*.cmake.
macro(vl_sources layer)
  foreach(_f ${ARGN})
    list(APPEND VL_${layer}_SOURCES ${VL_DIR}/${_f})
  endforeach()
endmacro()

# vl_add_test(name [WIDGETS] LIBS libs... SOURCES files...) — one GoogleTest
# program whose cases CTest runs one by one on Qt's offscreen platform. Sources
# are relative to the folder of the tests*.cmake file. WIDGETS starts a
# QApplication instead of a QGuiApplication.
function(vl_add_test name)
  cmake_parse_arguments(T "WIDGETS" "" "LIBS;SOURCES" ${ARGN})
  set(_sources)
  foreach(_s ${T_SOURCES})
    list(APPEND _sources ${VL_TEST_DIR}/${_s})
  endforeach()
  if(T_WIDGETS)
    add_executable(${name} ${_sources} $<TARGET_OBJECTS:vl_test_main_widgets>)
    target_link_libraries(${name} PRIVATE Qt6::Widgets)
  else()
    add_executable(${name} ${_sources} $<TARGET_OBJECTS:vl_test_main_gui>)
  endif()
  # Sanitizer defaults (empty unless VISTALOOM_SANITIZE is on).
  target_sources(${name} PRIVATE ${VL_SANITIZER_TEST_SOURCES})
  vl_target_defaults(${name})
  target_link_libraries(${name} PRIVATE vl_test_support ${T_LIBS})
  add_dependencies(${name} vl_resources)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
               TIMEOUT 120)
endfunction()
