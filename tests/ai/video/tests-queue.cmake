vl_add_test(ai_video_queue_file_tests
  LIBS vl_core
  SOURCES QueuePersistenceTest.cpp)
vl_add_test(ai_video_queue_tests
  LIBS vl_core vl_clip_encoder
  SOURCES VideoQueueTest.cpp)
vl_add_test(ai_video_runway_tests WIDGETS
  LIBS vl_ui vl_clip_encoder
  SOURCES RunwayVideoJobTest.cpp)
