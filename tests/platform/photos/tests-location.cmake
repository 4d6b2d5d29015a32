vl_add_test(platform_photo_location_tests
  LIBS vl_platform
  SOURCES PhotoLocationTest.cpp)
