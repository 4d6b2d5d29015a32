vl_add_test(platform_vision_hardening_tests
  LIBS vl_platform
  SOURCES MultiPictureIndexTest.cpp DepthLoadOwnershipTest.cpp)
