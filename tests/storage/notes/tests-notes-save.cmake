vl_add_test(storage_notes_save_tests
  LIBS vl_core
  SOURCES NotesSaveTest.cpp)
