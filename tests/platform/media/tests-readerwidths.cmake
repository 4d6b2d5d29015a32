vl_add_test(platform_media_reader_width_tests
  LIBS vl_platform vl_clip_encoder
  SOURCES VideoReaderWidthTest.cpp)
