# The rating prompt shows an alert, so it needs the widget stand-ins.
vl_add_test(platform_link_tests WIDGETS
  LIBS vl_platform_widgets
  SOURCES LinkOpenerTest.cpp)
