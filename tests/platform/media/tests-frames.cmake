vl_add_test(platform_video_frames_tests
  LIBS vl_platform vl_clip_encoder
  SOURCES VideoFrameImagesTest.cpp)
