vl_add_test(ai_image_request_tests
  LIBS vl_core
  SOURCES PromptTablesTest.cpp ImageRequestTest.cpp ImageJobTest.cpp)
vl_add_test(ai_image_request_fake_backend_tests
  LIBS vl_core vl_fake_backend
  SOURCES ImageRequestFakeBackendTest.cpp)
