vl_add_test(widgets_buttons_tests WIDGETS
  LIBS vl_ui
  SOURCES ButtonsTest.cpp)
