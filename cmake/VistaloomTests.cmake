# Test programs.
#
# Every folder below tests/ keeps "tests*.cmake" files that declare test
# programs with vl_add_test / vl_add_grab_test. A declared program is not
# built on its own: its sources join the program of its top folder and kind
# (tests/editor/... → editor_tests for plain programs, editor_widget_tests for
# programs that need a QApplication; every screen grab → grab_tests). So a
# cold build links a few dozen programs instead of one per declaration, and
# each program runs all its cases in one process.
#
# A program is split into shards (GoogleTest's GTEST_TOTAL_SHARDS /
# GTEST_SHARD_INDEX), each one CTest test and one process, so `ctest -j`
# keeps every core busy; the shard count follows the number of cases.
#
# Declarations keep their own names: vl_test_definitions(name ...),
# vl_test_depends(name ...), vl_test_include_directories(name ...) reach the
# program that holds them.


# About this many cases go to one shard.
set(VL_TEST_CASES_PER_SHARD 40)

function(_vl_test_group_append group key)
  set_property(GLOBAL APPEND PROPERTY VL_TG_${group}_${key} ${ARGN})
endfunction()

function(_vl_test_member name group)
  get_property(_groups GLOBAL PROPERTY VL_TEST_GROUPS)
  if(NOT group IN_LIST _groups)
    set_property(GLOBAL APPEND PROPERTY VL_TEST_GROUPS ${group})
  endif()
  get_property(_known GLOBAL PROPERTY VL_TM_${name}_GROUP SET)
  if(_known)
    message(FATAL_ERROR "Test program ${name} is declared twice")
  endif()
  set_property(GLOBAL PROPERTY VL_TM_${name}_GROUP ${group})
  _vl_test_group_append(${group} MEMBERS ${name})
endfunction()

function(_vl_test_group_of name out)
  get_property(_group GLOBAL PROPERTY VL_TM_${name}_GROUP)
  if(NOT _group)
    message(FATAL_ERROR "No test program named ${name}")
  endif()
  set(${out} ${_group} PARENT_SCOPE)
endfunction()

function(_vl_test_top_folder out)
  file(RELATIVE_PATH _rel ${PROJECT_SOURCE_DIR}/tests ${VL_TEST_DIR})
  string(REGEX REPLACE "/.*" "" _top "${_rel}")
  set(${out} ${_top} PARENT_SCOPE)
endfunction()

function(_vl_test_add_sources group)
  foreach(_s ${ARGN})
    get_filename_component(_abs ${_s} ABSOLUTE BASE_DIR ${VL_TEST_DIR})
    _vl_test_group_append(${group} SOURCES ${_abs})
  endforeach()
endfunction()

# vl_add_test(name [WIDGETS] LIBS libs... SOURCES files...) — GoogleTest cases
# run on Qt's offscreen platform. Sources are relative to the folder of the
# tests*.cmake file. WIDGETS starts a QApplication instead of a QGuiApplication.
function(vl_add_test name)
  cmake_parse_arguments(T "WIDGETS" "" "LIBS;SOURCES" ${ARGN})
  _vl_test_top_folder(_top)
  if(T_WIDGETS)
    set(_group ${_top}_widget_tests)
    set(_kind widgets)
  else()
    set(_group ${_top}_tests)
    set(_kind gui)
  endif()
  _vl_test_member(${name} ${_group})
  set_property(GLOBAL PROPERTY VL_TG_${_group}_KIND ${_kind})
  _vl_test_add_sources(${_group} ${T_SOURCES})
  _vl_test_group_append(${_group} LIBS ${T_LIBS})
endfunction()

# vl_add_grab_test(name LIBS libs... SOURCES files...) — cases that grab
# screens. They keep the platform the caller chose, so CTest runs them
# offscreen and, when xvfb-run is installed, on an X server. The pictures land
# in <build>/screenshots. The declaration is known as <name>_tests.
function(vl_add_grab_test name)
  cmake_parse_arguments(T "" "" "LIBS;SOURCES" ${ARGN})
  set(_group grab_tests)
  _vl_test_member(${name}_tests ${_group})
  set_property(GLOBAL PROPERTY VL_TG_${_group}_KIND grab)
  _vl_test_add_sources(${_group} ${T_SOURCES})
  _vl_test_group_append(${_group} LIBS ${T_LIBS})
endfunction()

# vl_add_journey_test(name LIBS libs... SOURCES files...) — journeys through
# the real main window. The one program journey_tests runs once per screen
# size in VL_JOURNEY_SCREENS, each on an offscreen screen of that size
# (VISTALOOM_JOURNEY_SCREEN), so every journey walks the window the program
# opens on that screen; and, when xvfb-run is installed, once more on an X
# server whose screen is VL_JOURNEY_XCB_SCREEN (QT_QPA_PLATFORM=xcb).
function(vl_add_journey_test name)
  cmake_parse_arguments(T "" "" "LIBS;SOURCES" ${ARGN})
  set(_group journey_tests)
  _vl_test_member(${name} ${_group})
  set_property(GLOBAL PROPERTY VL_TG_${_group}_KIND journey)
  _vl_test_add_sources(${_group} ${T_SOURCES})
  _vl_test_group_append(${_group} LIBS ${T_LIBS})
endfunction()

set(VL_JOURNEY_SCREENS 1366x768 1920x1080)
# The screen the journeys walk under Xvfb (when xvfb-run is installed).
set(VL_JOURNEY_XCB_SCREEN 1366x768)

# vl_test_definitions(name defs...) — compile definitions a declared program
# needs (the names are unique, so the whole test program gets them).
function(vl_test_definitions name)
  _vl_test_group_of(${name} _group)
  _vl_test_group_append(${_group} DEFS ${ARGN})
endfunction()

# vl_test_depends(name targets...) — build steps a declared program needs first.
function(vl_test_depends name)
  _vl_test_group_of(${name} _group)
  _vl_test_group_append(${_group} DEPS ${ARGN})
endfunction()

# vl_test_include_directories(name dirs...) — extra include folders.
function(vl_test_include_directories name)
  _vl_test_group_of(${name} _group)
  _vl_test_group_append(${_group} INCLUDES ${ARGN})
endfunction()

# vl_test_sources(name files...) — more sources (absolute, or relative to the
# folder of the calling tests*.cmake file).
function(vl_test_sources name)
  _vl_test_group_of(${name} _group)
  _vl_test_add_sources(${_group} ${ARGN})
endfunction()

# Counts the cases a list of sources defines (TEST, TEST_F, TEST_P and
# typed tests count once each; parameterised rows are not expanded).
function(_vl_count_cases out)
  set(_n 0)
  foreach(_s ${ARGN})
    file(STRINGS ${_s} _cases REGEX "^[ \t]*(TEST|TEST_F|TEST_P|TYPED_TEST)[ \t]*\\(")
    list(LENGTH _cases _c)
    math(EXPR _n "${_n} + ${_c}")
  endforeach()
  set(${out} ${_n} PARENT_SCOPE)
endfunction()

# The precompiled headers: one build of each, reused by every test program.
# Every user defines at least the macros the owner was built with (GCC
# refuses a precompiled header otherwise), so the owners link as little as
# the programs that use them.
function(_vl_test_pch_owner)
  if(NOT VISTALOOM_PCH OR TARGET vl_test_pch)
    return()
  endif()
  # Qt's test header looks at QT_NETWORK_LIB, QT_GUI_LIB and QT_WIDGETS_LIB,
  # which every test program defines through the harness.
  vl_add_pch_owner(vl_test_pch TestPch.h GTest::gtest GTest::gmock Qt6::Widgets Qt6::Network Qt6::Test)
endfunction()

function(_vl_finish_test_group group)
  get_property(_kind GLOBAL PROPERTY VL_TG_${group}_KIND)
  get_property(_sources GLOBAL PROPERTY VL_TG_${group}_SOURCES)
  get_property(_libs GLOBAL PROPERTY VL_TG_${group}_LIBS)
  get_property(_defs GLOBAL PROPERTY VL_TG_${group}_DEFS)
  get_property(_deps GLOBAL PROPERTY VL_TG_${group}_DEPS)
  get_property(_includes GLOBAL PROPERTY VL_TG_${group}_INCLUDES)
  # A program links the libraries of the layers it names and those below
  # them, nothing higher, so a call of a lower layer that runs up the order
  # fails to link in that layer's tests. vl_core and vl_ui reach every layer.
  # The program resets the shared stores of the layers it links after every
  # test (tests/support/SharedStores.h); VISTALOOM_TEST_LINKS_<LAYER> names them.
  set(_top -1)
  foreach(_lib ${_libs})
    vl_layer_rank(${_lib} _rank)
    if(_rank GREATER _top)
      set(_top ${_rank})
    endif()
  endforeach()
  if("vl_ui" IN_LIST _libs OR "vl_core" IN_LIST _libs)
    list(APPEND _libs vl_ui)
  endif()
  if(_top GREATER_EQUAL 0)
    list(APPEND _sources ${PROJECT_SOURCE_DIR}/tests/support/SharedStoresRegistration.cpp)
    foreach(_i RANGE ${_top})
      list(GET VL_LAYER_ORDER ${_i} _folder)
      string(TOUPPER ${_folder} _layer)
      list(APPEND _defs VISTALOOM_TEST_LINKS_${_layer})
    endforeach()
  endif()
  # Two declarations of one folder may compile the same helper source.
  list(REMOVE_DUPLICATES _sources)
  list(REMOVE_DUPLICATES _libs)
  list(REMOVE_DUPLICATES _defs)
  list(REMOVE_DUPLICATES _deps)

  if(_kind STREQUAL "widgets")
    set(_main vl_test_main_widgets)
  elseif(_kind STREQUAL "grab")
    set(_main vl_test_main_grab)
  elseif(_kind STREQUAL "journey")
    set(_main vl_test_main_journeys)
  else()
    set(_main vl_test_main_gui)
  endif()
  add_executable(${group} ${_sources} $<TARGET_OBJECTS:${_main}> ${VL_SANITIZER_TEST_SOURCES})
  vl_target_defaults(${group})
  # Every program links Qt Widgets so that one precompiled header serves all.
  target_link_libraries(${group} PRIVATE vl_test_support ${_libs} Qt6::Widgets)
  target_compile_definitions(${group} PRIVATE
    VISTALOOM_TEST_RESOURCE_DIR="${VISTALOOM_RESOURCE_DIR}"
    VISTALOOM_GRAB_DIR="${CMAKE_BINARY_DIR}/screenshots"
    ${_defs})
  if(_includes)
    target_include_directories(${group} PRIVATE ${_includes})
  endif()
  add_dependencies(${group} vl_resources ${_deps})
  if(VISTALOOM_PCH)
    target_precompile_headers(${group} REUSE_FROM vl_test_pch)
  endif()
  if(VISTALOOM_UNITY_TESTS)
    set_target_properties(${group} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    # In a batch every source but the first counts as a header, so gcc would
    # report each fixture in an anonymous namespace that a test derives from.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${group} PRIVATE -Wno-subobject-linkage)
    endif()
    # Sources whose file-local names clash with a neighbour's, or that must
    # stay apart, compile alone.
    foreach(_s ${_sources})
      get_filename_component(_name ${_s} NAME)
      if(_name IN_LIST VL_TEST_UNITY_SKIP)
        set_source_files_properties(${_s} TARGET_DIRECTORY ${group} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endforeach()
  endif()

  _vl_count_cases(_cases ${_sources})
  if(DEFINED VL_TEST_SHARDS_${group})
    set(_shards ${VL_TEST_SHARDS_${group}})
  else()
    math(EXPR _shards "(${_cases} + ${VL_TEST_CASES_PER_SHARD} - 1) / ${VL_TEST_CASES_PER_SHARD}")
    if(_shards LESS 1)
      set(_shards 1)
    endif()
  endif()

  set(_platforms offscreen)
  find_program(VL_XVFB_RUN xvfb-run)
  if(_kind STREQUAL "journey")
    set(_platforms ${VL_JOURNEY_SCREENS})
    # Native windows, real focus and the platform's drag loop behave
    # differently on an X server: the journeys also run there, on a screen
    # of the smaller size.
    if(VL_XVFB_RUN)
      list(APPEND _platforms xcb_${VL_JOURNEY_XCB_SCREEN})
    endif()
  elseif(_kind STREQUAL "grab")
    if(VL_XVFB_RUN)
      list(APPEND _platforms xcb)
    endif()
  endif()
  # ctest -L unit|widgets|grab|journey|fuzz runs one kind of test.
  if(group STREQUAL "fuzz_tests")
    set(_label fuzz)
  elseif(_kind STREQUAL "gui")
    set(_label unit)
  else()
    set(_label ${_kind})
  endif()
  math(EXPR _last "${_shards} - 1")
  foreach(_platform ${_platforms})
    foreach(_i RANGE ${_last})
      math(EXPR _n "${_i} + 1")
      set(_test ${group})
      if(_kind STREQUAL "grab" OR _kind STREQUAL "journey")
        string(APPEND _test "_${_platform}")
      endif()
      if(_shards GREATER 1)
        string(APPEND _test "_${_n}of${_shards}")
      endif()
      if(_platform STREQUAL "xcb")
        add_test(NAME ${_test} COMMAND ${VL_XVFB_RUN} -a -s "-screen 0 1280x800x24" $<TARGET_FILE:${group}>)
      elseif(_platform MATCHES "^xcb_(.+)$")
        add_test(NAME ${_test} COMMAND ${VL_XVFB_RUN} -a -s "-screen 0 ${CMAKE_MATCH_1}x24" $<TARGET_FILE:${group}>)
      else()
        add_test(NAME ${_test} COMMAND ${group})
      endif()
      if(_kind STREQUAL "journey" AND _platform MATCHES "^xcb_(.+)$")
        set(_environment "QT_QPA_PLATFORM=xcb;VISTALOOM_JOURNEY_SCREEN=${CMAKE_MATCH_1}")
      elseif(_kind STREQUAL "journey")
        set(_environment "VISTALOOM_JOURNEY_SCREEN=${_platform}")
      else()
        set(_environment "QT_QPA_PLATFORM=${_platform}")
      endif()
      set_tests_properties(${_test} PROPERTIES
        ENVIRONMENT "${_environment};GTEST_TOTAL_SHARDS=${_shards};GTEST_SHARD_INDEX=${_i}"
        LABELS ${_label}
        TIMEOUT 900)
    endforeach()
  endforeach()
endfunction()

# Builds the programs declared so far; called once, after every tests*.cmake.
function(vl_finish_test_programs)
  _vl_test_pch_owner()
  get_property(_groups GLOBAL PROPERTY VL_TEST_GROUPS)
  foreach(_group ${_groups})
    _vl_finish_test_group(${_group})
  endforeach()
endfunction()
