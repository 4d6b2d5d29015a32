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
target_compile_definitions(ai_screens_audio_screenshot_tests PRIVATE
  VL_SCREENSHOTS_PROGRAM="$<TARGET_FILE:vl_screenshots>")
add_dependencies(ai_screens_audio_screenshot_tests vl_screenshots)
