vl_add_test(settings_cloud_tests
  LIBS vl_core
  SOURCES CloudManagerTest.cpp)
