vl_add_test(editor_drop_tests WIDGETS
  LIBS vl_ui
  SOURCES DropTest.cpp LayerImportTest.cpp DropWindowTest.cpp)

# The drop confirmation over the canvas and the import menu, grabbed.
vl_add_grab_test(editor_drop_grab
  LIBS vl_ui
  SOURCES DropGrabTest.cpp)
