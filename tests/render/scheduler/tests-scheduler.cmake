vl_add_test(render_scheduler_tests LIBS vl_core
  SOURCES ../RenderTestSupport.cpp RenderSchedulerTests.cpp)
