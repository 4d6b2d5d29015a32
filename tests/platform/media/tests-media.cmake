vl_add_test(platform_media_tests
  LIBS vl_platform vl_clip_encoder
  SOURCES VideoReaderTest.cpp)
