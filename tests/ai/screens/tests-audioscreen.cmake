vl_add_test(ai_screens_audio_logic_tests
  LIBS vl_ui vl_clip_encoder
  SOURCES KestruneAudioRequestTest.cpp)
vl_add_test(ai_screens_audio_screen_tests WIDGETS
  LIBS vl_ui vl_fake_backend vl_clip_encoder
  SOURCES KestruneAudioTest.cpp)
# The screenshot program over the sound screen, run as a separate process.
vl_add_test(ai_screens_audio_screenshot_tests
  LIBS Qt6::Gui
  SOURCES AudioScreenshotTest.cpp)
vl_test_definitions(ai_screens_audio_screenshot_tests
  VL_SCREENSHOTS_PROGRAM="$<TARGET_FILE:vl_screenshots>")
vl_test_depends(ai_screens_audio_screenshot_tests vl_screenshots)
