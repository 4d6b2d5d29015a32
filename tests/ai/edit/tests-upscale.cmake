vl_add_test(ai_edit_upscale_request_tests
  LIBS vl_core vl_fake_backend
  SOURCES UpscaleRequestTest.cpp)
