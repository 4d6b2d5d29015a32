vl_add_test(widgets_marquee_tests WIDGETS
  LIBS vl_ui
  SOURCES MarqueeAnimationTest.cpp MarqueeLabelTest.cpp)
