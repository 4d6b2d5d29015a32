vl_add_test(settings_cloud_tests
  LIBS vl_core vl_fake_backend
  SOURCES CloudManagerTest.cpp)
