vl_add_test(render_tone_row_tests LIBS vl_render
  SOURCES ToneRowTests.cpp)
vl_add_test(render_argument_name_tests LIBS vl_render
  SOURCES ../RenderTestSupport.cpp ArgumentNameTests.cpp)
