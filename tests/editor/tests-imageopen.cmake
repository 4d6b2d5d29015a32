vl_add_test(editor_image_open_tests WIDGETS
  LIBS vl_ui
  SOURCES ImageOpenTest.cpp)
