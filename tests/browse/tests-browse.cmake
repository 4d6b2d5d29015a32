vl_add_test(browse_store_tests
  LIBS vl_core
  SOURCES DocumentStoreTest.cpp)

vl_add_test(browse_projects_tests WIDGETS
  LIBS vl_ui
  SOURCES ProjectsGridLayoutTest.cpp ProjectsBrowserTest.cpp)
