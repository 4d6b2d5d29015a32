vl_add_test(editor_library_tests WIDGETS
  LIBS vl_ui
  SOURCES ElementLibraryTest.cpp ElementImportTest.cpp SidebarChoicesTest.cpp)
