vl_add_test(storage_notes_save_tests
  LIBS vl_storage
  SOURCES NotesSaveTest.cpp)
