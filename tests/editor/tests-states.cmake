vl_add_test(editor_state_tables_tests
  LIBS vl_ui
  SOURCES EditorLayoutFramesTest.cpp ViewStateConfigurationTest.cpp)
