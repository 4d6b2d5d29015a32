vl_add_test(app_notes_tests WIDGETS
  LIBS vl_ui
  SOURCES NotesScreenTest.cpp NoteEditorTest.cpp)
