vl_add_test(editor_grading_model_tests
  LIBS vl_ui
  SOURCES PanelModelTest.cpp)
vl_add_test(editor_grading_slider_tests WIDGETS
  LIBS vl_ui
  SOURCES CustomSliderTest.cpp)
