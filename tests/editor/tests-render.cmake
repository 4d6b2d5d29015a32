vl_add_test(editor_canvas_geometry_tests
  LIBS vl_ui
  SOURCES BasePhotoGeometryTest.cpp)
vl_add_test(editor_render_tests WIDGETS
  LIBS vl_ui
  SOURCES EditorRenderTest.cpp)
vl_add_test(editor_base_photo_tests WIDGETS
  LIBS vl_ui
  SOURCES BasePhotoTest.cpp)
