vl_add_test(widgets_refresh_tests WIDGETS
  LIBS vl_ui
  SOURCES RefreshControlTest.cpp)
