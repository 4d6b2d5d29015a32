vl_add_test(editor_canvas_geometry_tests
  LIBS vl_ui
  SOURCES BasePhotoGeometryTest.cpp)
