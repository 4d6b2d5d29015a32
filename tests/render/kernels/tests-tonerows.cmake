vl_add_test(render_tone_row_tests LIBS vl_core
  SOURCES ToneRowTests.cpp)
