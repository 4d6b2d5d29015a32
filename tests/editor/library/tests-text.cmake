vl_add_test(editor_text_tests WIDGETS
  LIBS vl_ui
  SOURCES TextEditorTest.cpp)

# The library beside the editor and as a phone sheet, and the text editor.
vl_add_grab_test(editor_library_text_screens
  LIBS vl_ui
  SOURCES LibraryTextGrabTest.cpp)
