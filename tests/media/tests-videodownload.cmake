vl_add_test(media_video_download_tests
  LIBS vl_core vl_clip_encoder
  SOURCES VideoDownloadTest.cpp)
