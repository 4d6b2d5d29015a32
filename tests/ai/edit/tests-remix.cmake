vl_add_test(ai_edit_remix_request_tests
  LIBS vl_core
  SOURCES RemixRequestTest.cpp)
vl_add_test(ai_edit_remix_screen_tests WIDGETS
  LIBS vl_ui vl_fake_backend PkgConfig::EXIV2
  SOURCES KestruneRemixTest.cpp)
