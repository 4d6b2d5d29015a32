vl_add_test(render_speed_tests LIBS vl_render
  SOURCES ../RenderTestSupport.cpp ../lens/LensTestSupport.cpp RenderSpeedTests.cpp)
