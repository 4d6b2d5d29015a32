vl_add_test(ai_image_screen_tests WIDGETS
  LIBS vl_ui
  SOURCES KestruneControllerTest.cpp)
vl_add_test(ai_image_screen_end_to_end_tests WIDGETS
  LIBS vl_ui vl_fake_backend
  SOURCES KestruneControllerEndToEndTest.cpp)
