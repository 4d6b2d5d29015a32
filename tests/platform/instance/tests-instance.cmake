vl_add_test(platform_single_instance_tests
  LIBS vl_platform
  SOURCES SingleInstanceServerTest.cpp)
