vl_add_test(render_histogram_tests
  LIBS vl_core
  SOURCES HistogramTest.cpp SupportTest.cpp)
