vl_add_test(browse_window_toggle_tests WIDGETS
  LIBS vl_ui
  SOURCES WindowSizeToggleTest.cpp)
