vl_add_test(platform_foundation_tests
  LIBS vl_platform
  SOURCES DispatchTest.cpp FoundationTest.cpp)
