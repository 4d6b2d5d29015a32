vl_add_test(platform_photo_library_tests
  LIBS vl_platform
  SOURCES PhotoLibraryIndexTest.cpp)
vl_add_test(platform_image_decoding_tests
  LIBS vl_platform
  SOURCES ImageDecodingTest.cpp)
