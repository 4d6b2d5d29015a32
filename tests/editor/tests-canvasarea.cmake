vl_add_test(editor_canvas_area_tests WIDGETS
  LIBS vl_ui
  SOURCES CanvasAreaTest.cpp)
