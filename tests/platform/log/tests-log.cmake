vl_add_test(platform_log_tests
  LIBS vl_platform
  SOURCES LogCategoriesTest.cpp)
