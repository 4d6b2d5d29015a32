vl_add_test(app_helpers_tests
  LIBS vl_core
  SOURCES StringHelpersTest.cpp ImageHelpersTest.cpp ColorAndDeviceTest.cpp)
