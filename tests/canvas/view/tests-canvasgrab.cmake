# The grab of a test canvas built from the real classes.
vl_add_grab_test(canvas_grab
  LIBS vl_ui
  SOURCES CanvasGrabTest.cpp)
