vl_add_test(editor_screen_tests WIDGETS
  LIBS vl_ui
  SOURCES ScreenTest.cpp)

# The editor's grab after start-up, alone and in the program's window.
vl_add_grab_test(editor_screen_grab
  LIBS vl_ui
  SOURCES ScreenTestGrab.cpp)
