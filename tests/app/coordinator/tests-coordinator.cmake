vl_add_test(app_coordinator_tests WIDGETS
  LIBS vl_ui
  SOURCES CoordinatorTest.cpp CreateMenuTest.cpp MenuBarTest.cpp TabBarTest.cpp)
