vl_add_test(render_mend_tests LIBS vl_core
  SOURCES RenderTestSupport.cpp RenderMendTests.cpp)
