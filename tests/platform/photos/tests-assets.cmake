vl_add_test(platform_photo_assets_tests
  LIBS vl_platform
  SOURCES PhotoLibraryAssetsTest.cpp)
