vl_add_test(ai_frame_delegate_tests WIDGETS
  LIBS vl_ui
  SOURCES KestruneDelegatesTest.cpp)

vl_add_test(ai_frame_logic_tests
  LIBS vl_ui
  SOURCES KestrunePromptFrameTest.cpp)

vl_add_test(ai_frame_screen_tests WIDGETS
  LIBS vl_ui
  SOURCES KestrunePromptScreenTest.cpp)

vl_add_test(ai_frame_user_shared_tests
  LIBS vl_core
  SOURCES KestruneUserSharedTest.cpp)
