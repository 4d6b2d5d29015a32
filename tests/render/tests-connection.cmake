# The HTTP client against misbehaving servers, down to the connection errors
# that render/support makes of its failures: it reaches the render layer.
vl_add_test(render_connection_hostile_tests
  LIBS vl_render
  SOURCES ../platform/net/HostileServerTest.cpp)
