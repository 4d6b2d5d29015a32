vl_add_test(editor_gestures_tests WIDGETS
  LIBS vl_ui
  SOURCES CanvasGesturesTest.cpp EditorMaskToolsTest.cpp)

# Mask painting on a selected element, offscreen and under Xvfb.
vl_add_grab_test(editor_mask_painting_grab
  LIBS vl_ui
  SOURCES MaskPaintingGrabTest.cpp)
