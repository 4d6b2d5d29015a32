vl_add_test(canvas_element_placement_tests
  LIBS vl_ui
  SOURCES ElementPlacementTest.cpp)
