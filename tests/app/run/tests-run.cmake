vl_add_test(app_run_tests WIDGETS
  LIBS vl_ui
  SOURCES QuitRestartTest.cpp TextEditorFocusTest.cpp LibraryWheelTest.cpp)
