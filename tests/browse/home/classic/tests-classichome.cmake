vl_add_test(browse_classic_home_tests WIDGETS
  LIBS vl_ui
  SOURCES ProjectCellTest.cpp HomeProjectsViewControllerTest.cpp HomeProjectsEndToEndTest.cpp)
