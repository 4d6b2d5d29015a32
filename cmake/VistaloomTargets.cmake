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

# vl_add_grab_test(name LIBS libs... SOURCES files...) — a GoogleTest program
# that grabs screens: it keeps the platform the caller chose, so CTest runs it
# offscreen as <name>_offscreen and, when xvfb-run is installed, on an X
# server as <name>_xvfb. The pictures land in <build>/screenshots.
function(vl_add_grab_test name)
  cmake_parse_arguments(T "" "" "LIBS;SOURCES" ${ARGN})
  set(_sources)
  foreach(_s ${T_SOURCES})
    list(APPEND _sources ${VL_TEST_DIR}/${_s})
  endforeach()
  add_executable(${name}_tests ${_sources} $<TARGET_OBJECTS:vl_test_main_grab>)
  vl_target_defaults(${name}_tests)
  target_sources(${name}_tests PRIVATE ${VL_SANITIZER_TEST_SOURCES})
  target_link_libraries(${name}_tests PRIVATE vl_test_support ${T_LIBS} Qt6::Widgets)
  target_compile_definitions(${name}_tests PRIVATE
    VISTALOOM_TEST_RESOURCE_DIR="${VISTALOOM_RESOURCE_DIR}"
    VISTALOOM_GRAB_DIR="${CMAKE_BINARY_DIR}/screenshots")
  add_dependencies(${name}_tests vl_resources)
  add_test(NAME ${name}_offscreen COMMAND ${name}_tests)
  set_tests_properties(${name}_offscreen PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120)
  find_program(VL_XVFB_RUN xvfb-run)
  if(VL_XVFB_RUN)
    add_test(NAME ${name}_xvfb
      COMMAND ${VL_XVFB_RUN} -a -s "-screen 0 1280x800x24" $<TARGET_FILE:${name}_tests>)
    set_tests_properties(${name}_xvfb PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=xcb" TIMEOUT 120)
  endif()
endfunction()
