vl_add_test(platform_vision_heif_tests
  LIBS vl_platform
  SOURCES HeifDepthTest.cpp)
