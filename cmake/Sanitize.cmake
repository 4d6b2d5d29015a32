# Sanitizer and fuzzing builds.
#
# VISTALOOM_SANITIZE=ON compiles and links every target (our libraries, the
# program, the tests and the generators of tools/) with AddressSanitizer and
# UndefinedBehaviorSanitizer. vl_enable_sanitizers() is called before the
# first target is defined: a target defined earlier would compile and link
# plain, and one that links an instrumented library then misses the runtime.
#
# Every program carries one file of the sanitizers' default-options hooks, so
# the same settings hold however it is started:
# - the test programs and the programs the tests start (vistaloom, the
#   screenshot program, the widget gallery, the fake backend;
#   vl_sanitized_program() marks them) carry
#   cmake/sanitizer/SanitizerDefaults.cpp: any undefined behaviour stops the
#   program, and leaks are reported except the few named there (inside
#   system libraries, each with its reason);
# - the generators that run during the build carry
#   cmake/sanitizer/BuildToolDefaults.cpp: undefined behaviour and bad memory
#   access still stop the build, but leaks at exit do not (vl_sanitize_tools()
#   gives it to every program of tools/ not marked otherwise).
#
# VISTALOOM_FUZZ=ON (clang) adds the coverage instrumentation libFuzzer needs
# to every target and builds fuzz/; fuzz/run.sh drives it.

set(VL_SANITIZER_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer)
set(VL_SANITIZER_TEST_SOURCES)

if(VISTALOOM_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VISTALOOM_FUZZ needs clang (configure with -DCMAKE_CXX_COMPILER=clang++)")
  endif()
endif()

macro(vl_enable_sanitizers)
  if(VISTALOOM_SANITIZE OR VISTALOOM_FUZZ)
    add_compile_options(${VL_SANITIZER_FLAGS})
    add_link_options(${VL_SANITIZER_FLAGS})
    # -O1 with line tables only, whatever the build type: the sanitizers'
    # reports still name function, file and line, and the whole build (every
    # unit is compiled anew, instrumented) takes a good deal less time than
    # at -O2 with full debug information.
    add_compile_options(-O1 -g1)
    # The debug information names files relative to the checkout rather than
    # by its absolute path, so ccache (whose base folder is the checkout)
    # shares these objects between checkouts of the tree: with debug
    # information on it otherwise hashes the build folder's absolute path.
    add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      # gcc's flow analysis reports false "may be used uninitialized" warnings
      # inside Qt's containers once the sanitizers instrument them.
      add_compile_options(-Wno-maybe-uninitialized)
    endif()
    if(VISTALOOM_FUZZ)
      # Coverage for the fuzzer; the fuzz targets themselves link -fsanitize=fuzzer.
      add_compile_options(-fsanitize=fuzzer-no-link)
      add_compile_definitions(VISTALOOM_FUZZING=1)
    endif()
    set(VL_SANITIZER_TEST_SOURCES ${PROJECT_SOURCE_DIR}/cmake/sanitizer/SanitizerDefaults.cpp)
  endif()
endmacro()

# vl_sanitized_program(target) — a program the tests start or a person runs:
# it takes the test programs' sanitizer settings.
function(vl_sanitized_program target)
  if(VL_SANITIZER_TEST_SOURCES)
    target_sources(${target} PRIVATE ${VL_SANITIZER_TEST_SOURCES})
  endif()
  set_property(TARGET ${target} PROPERTY VL_SANITIZER_HOOKS ON)
endfunction()

# vl_sanitize_tools(directory) — every program defined in <directory> that is
# not marked by vl_sanitized_program() runs during the build: leaks at its
# exit are not reported.
function(vl_sanitize_tools directory)
  if(NOT VL_SANITIZER_TEST_SOURCES)
    return()
  endif()
  get_property(_targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(_t ${_targets})
    get_target_property(_type ${_t} TYPE)
    get_target_property(_hooks ${_t} VL_SANITIZER_HOOKS)
    if(_type STREQUAL "EXECUTABLE" AND NOT _hooks)
      target_sources(${_t} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/sanitizer/BuildToolDefaults.cpp)
      set_property(TARGET ${_t} PROPERTY VL_SANITIZER_HOOKS ON)
    endif()
  endforeach()
endfunction()
