vl_add_test(render_histogram_tests
  LIBS vl_render
  SOURCES HistogramTest.cpp SupportTest.cpp)
