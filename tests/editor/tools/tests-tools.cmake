vl_add_test(editor_tools_tests WIDGETS
  LIBS vl_ui
  SOURCES ToolManagersTest.cpp)
