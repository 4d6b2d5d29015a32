vl_add_test(canvas_operations_tests WIDGETS
  LIBS vl_ui
  SOURCES ElementEndToEndTest.cpp)
