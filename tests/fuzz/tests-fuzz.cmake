# The fuzz targets in the ordinary build: every seed and every regression
# input of fuzz/regressions/<target>/ goes through the same target functions
# the libFuzzer programs use. Long fuzzing stays in fuzz/run.sh.
include(${PROJECT_SOURCE_DIR}/fuzz/harness.cmake)
vl_add_test(vl_fuzz_regression_tests LIBS vl_core SOURCES FuzzRegressionTests.cpp)
vl_add_fuzz_harness(vl_fuzz_regression_tests)
target_compile_definitions(vl_fuzz_regression_tests PRIVATE
  VISTALOOM_FUZZ_REGRESSIONS="${PROJECT_SOURCE_DIR}/fuzz/regressions")
