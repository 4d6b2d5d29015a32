vl_add_test(platform_plist_tests
  LIBS vl_platform
  SOURCES PlistValueTest.cpp RecordCoderTest.cpp KeyedArchiverTest.cpp)
