vl_add_test(ai_video_screen_logic_tests
  LIBS vl_ui
  SOURCES KestruneVideoLogicTest.cpp)
vl_add_test(ai_video_screen_tests WIDGETS
  LIBS vl_ui vl_clip_encoder
  SOURCES KestruneVideoScreenTest.cpp)
vl_add_test(ai_video_screen_end_to_end_tests WIDGETS
  LIBS vl_ui vl_fake_backend
  SOURCES KestruneVideoEndToEndTest.cpp)
# The screenshot program over the ready and busy screens, run as a separate process.
vl_add_test(ai_video_screen_screenshot_tests
  LIBS Qt6::Gui
  SOURCES VideoScreenshotTest.cpp)
vl_test_definitions(ai_video_screen_screenshot_tests
  VL_SCREENSHOTS_PROGRAM="$<TARGET_FILE:vl_screenshots>")
vl_test_depends(ai_video_screen_screenshot_tests vl_screenshots)
