vl_add_test(platform_defaults_tests
  LIBS vl_platform
  SOURCES UserDefaultsTest.cpp)
