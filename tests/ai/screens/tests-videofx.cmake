vl_add_test(ai_video_preset_button_tests WIDGETS
  LIBS vl_ui
  SOURCES VideoPresetButtonTest.cpp)
