vl_add_test(render_scheduler_tests LIBS vl_render
  SOURCES ../RenderTestSupport.cpp RenderSchedulerTests.cpp)
