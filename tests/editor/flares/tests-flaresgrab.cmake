# Lens flares on the canvas as the screen shows them: a contact sheet of
# every preset on the default photograph, and one flare with its light at
# the centre, near the border and beyond it.
vl_add_grab_test(editor_flares_grab
  LIBS vl_ui
  SOURCES FlareGrabTest.cpp)
