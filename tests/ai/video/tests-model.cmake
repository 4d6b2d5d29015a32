vl_add_test(ai_video_model_tests
  LIBS vl_core vl_clip_encoder
  SOURCES ModelManagerTest.cpp VideoJobProvidersTest.cpp)
vl_add_test(ai_video_app_tests WIDGETS
  LIBS vl_ui vl_clip_encoder
  SOURCES VideoJobAppTest.cpp)
vl_add_test(ai_video_fake_backend_tests
  LIBS vl_core vl_fake_backend vl_clip_encoder
  SOURCES VideoJobFakeBackendTest.cpp)
