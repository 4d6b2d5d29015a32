vl_add_test(render_speed_tests LIBS vl_core
  SOURCES ../lens/LensTestSupport.cpp RenderSpeedTests.cpp)
