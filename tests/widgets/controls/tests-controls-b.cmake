vl_add_test(widgets_waiting_animation_tests WIDGETS
  LIBS vl_ui
  SOURCES WaitingAnimationTest.cpp)
vl_add_test(widgets_zoomable_tests WIDGETS
  LIBS vl_ui
  SOURCES ZoomableModifierTest.cpp)
