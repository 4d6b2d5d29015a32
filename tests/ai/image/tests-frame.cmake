vl_add_test(ai_frame_delegate_tests WIDGETS
  LIBS vl_ui
  SOURCES KestruneDelegatesTest.cpp)
