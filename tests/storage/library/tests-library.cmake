vl_add_test(storage_library_tests
  LIBS vl_storage
  SOURCES DocumentManagerTest.cpp NotesTest.cpp)
