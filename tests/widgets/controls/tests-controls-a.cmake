vl_add_test(widgets_controls_a_tests WIDGETS
  LIBS vl_ui
  SOURCES SpinnerTest.cpp DecorationsTest.cpp SlidersTest.cpp ControlsScreenTest.cpp SidewaysScrollAreaTest.cpp)
