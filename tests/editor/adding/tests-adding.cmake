vl_add_test(editor_adding_tests WIDGETS
  LIBS vl_ui
  SOURCES AddingTest.cpp)

# A sky, two elements and a selected lens flare on the editor's canvas, grabbed.
vl_add_grab_test(editor_adding_grab
  LIBS vl_ui
  SOURCES AddingGrabTest.cpp)
