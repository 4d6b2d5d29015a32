vl_add_test(platform_vision_tests
  LIBS vl_platform
  SOURCES SegmentationTest.cpp FaceDetectionTest.cpp DepthDataTest.cpp)
