vl_add_test(render_colour_row_tests LIBS vl_render
  SOURCES ColourRowTests.cpp)
