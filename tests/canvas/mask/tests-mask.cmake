vl_add_test(canvas_mask_tests WIDGETS
  LIBS vl_ui
  SOURCES MaskDrawingTest.cpp ElementMaskTest.cpp StrokeCommitTest.cpp)
