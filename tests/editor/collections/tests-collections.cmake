vl_add_test(editor_collections_tests WIDGETS
  LIBS vl_ui
  SOURCES ElementIconsTest.cpp)
