vl_add_test(render_mend_tests LIBS vl_render
  SOURCES RenderTestSupport.cpp RenderMendTests.cpp)
