vl_add_test(storage_library_tests
  LIBS vl_core
  SOURCES DocumentManagerTest.cpp NotesTest.cpp)
