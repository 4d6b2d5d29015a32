vl_add_test(browse_home_tests WIDGETS
  LIBS vl_ui
  SOURCES HomeScreenTest.cpp HomeActionSheetTest.cpp)
