vl_add_test(widgets_collection_tests WIDGETS
  LIBS vl_ui
  SOURCES CollectionLayoutTest.cpp CollectionViewTest.cpp)
