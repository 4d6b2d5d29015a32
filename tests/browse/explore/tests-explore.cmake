vl_add_test(browse_explore_tests WIDGETS
  LIBS vl_ui vl_fake_backend
  SOURCES ExploreViewTest.cpp ExploreViewHostTest.cpp)
