# Sanitizer and fuzzing builds.
#
# VISTALOOM_SANITIZE=ON compiles and links our libraries, the program and the
# tests with AddressSanitizer and UndefinedBehaviorSanitizer. The resource
# generators in tools/ stay plain (they only run at build time), which is why
# the flags are switched on by vl_enable_sanitizers() after tools/ is added.
# Every test program then carries cmake/sanitizer/SanitizerDefaults.cpp, the
# sanitizers' own default-options hooks, so the same settings hold under
# CTest, during test discovery and when a test program is run by hand: any
# undefined behaviour stops the test, and leaks are reported except the
# few named there (inside system libraries, each with its reason).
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
