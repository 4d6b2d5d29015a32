vl_add_test(render_autoenhance_tests LIBS vl_render
  SOURCES AutoEnhancerTests.cpp)
