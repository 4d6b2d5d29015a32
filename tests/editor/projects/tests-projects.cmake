vl_add_test(editor_projects_tests WIDGETS
  LIBS vl_ui
  SOURCES ProjectsTest.cpp SessionTest.cpp)

# The editor after a saved project was opened again, grabbed.
vl_add_grab_test(editor_projects_grab
  LIBS vl_ui
  SOURCES ProjectsGrabTest.cpp)
