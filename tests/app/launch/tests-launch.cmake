vl_add_test(app_launch_tests
  LIBS vl_core
  SOURCES VersionTrackerTest.cpp)
