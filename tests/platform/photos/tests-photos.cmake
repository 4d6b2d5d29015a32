vl_add_test(platform_photo_library_tests
  LIBS vl_platform
  SOURCES PhotoLibraryIndexTest.cpp)
vl_add_test(platform_image_decoding_tests
  LIBS vl_platform
  SOURCES ImageDecodingTest.cpp)
vl_test_definitions(platform_image_decoding_tests
  VISTALOOM_FUZZ_REGRESSIONS="${PROJECT_SOURCE_DIR}/fuzz/regressions")
