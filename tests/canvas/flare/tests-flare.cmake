vl_add_test(canvas_flare_tests WIDGETS
  LIBS vl_ui
  SOURCES FlareLayoutTests.cpp)
