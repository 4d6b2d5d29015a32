# The fuzz targets in the ordinary build: every seed and every regression
# input of fuzz/regressions/<target>/ goes through the same target functions
# the libFuzzer programs use. Long fuzzing stays in fuzz/run.sh.
include(${PROJECT_SOURCE_DIR}/fuzz/harness.cmake)
vl_add_test(vl_fuzz_regression_tests LIBS vl_core SOURCES FuzzRegressionTests.cpp)
vl_fuzz_harness_sources(_vl_fuzz_harness)
vl_test_sources(vl_fuzz_regression_tests ${_vl_fuzz_harness})
# The photo fixtures are shared with the fuzz targets.
vl_test_include_directories(vl_fuzz_regression_tests ${VL_FUZZ_DIR} ${PROJECT_SOURCE_DIR}/tests)
vl_test_definitions(vl_fuzz_regression_tests
  VISTALOOM_FUZZ_REGRESSIONS="${PROJECT_SOURCE_DIR}/fuzz/regressions")
