vl_add_test(platform_plist_hardening_tests
  LIBS vl_platform
  SOURCES PlistHardeningTest.cpp KeyedArchiverHardeningTest.cpp)
