vl_add_test(editor_grading_model_tests
  LIBS vl_ui
  SOURCES PanelModelTest.cpp AdjustmentsPanelTest.cpp AdjustmentSlidersTest.cpp SliderEndsRenderTest.cpp)
vl_add_test(editor_grading_slider_tests WIDGETS
  LIBS vl_ui
  SOURCES CustomSliderTest.cpp ToneCurveViewTest.cpp AdjustmentsViewTest.cpp)
vl_add_test(editor_grading_editor_tests WIDGETS
  LIBS vl_ui
  SOURCES GradingEditorTest.cpp)

# The adjustments sidebar beside the editor after Enhance, offscreen and under Xvfb.
vl_add_grab_test(editor_grading_grab
  LIBS vl_ui
  SOURCES GradingGrabTest.cpp)
