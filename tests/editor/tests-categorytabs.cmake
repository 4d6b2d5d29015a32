vl_add_test(editor_category_tabs_tests WIDGETS
  LIBS vl_ui
  SOURCES CategoryTabsTest.cpp)
