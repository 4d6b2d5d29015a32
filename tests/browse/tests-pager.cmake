vl_add_test(browse_pager_tests WIDGETS
  LIBS vl_ui vl_clip_encoder
  SOURCES ProjectDetailPagerTest.cpp)
