vl_add_test(editor_commands_tests WIDGETS
  LIBS vl_ui
  SOURCES EditorCommandsTest.cpp)
