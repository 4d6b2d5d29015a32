vl_add_test(widgets_masonry_tests WIDGETS
  LIBS vl_ui
  SOURCES MasonryLayoutTest.cpp MasonryWidgetTest.cpp)
