vl_add_test(common_helpers_tests
  LIBS vl_common
  SOURCES StringHelpersTest.cpp ImageHelpersTest.cpp ColorAndDeviceTest.cpp PngEncodingTest.cpp DeferredPngTest.cpp)
vl_add_test(common_launch_tests
  LIBS vl_common
  SOURCES VersionTrackerTest.cpp)
