vl_add_test(ai_video_preset_button_tests WIDGETS
  LIBS vl_ui
  SOURCES VideoPresetButtonTest.cpp)
vl_add_test(ai_create_video_logic_tests
  LIBS vl_ui
  SOURCES CreateVideoViewLogicTest.cpp)
vl_add_test(ai_video_presets_grid_tests WIDGETS
  LIBS vl_ui
  SOURCES VideoPresetsViewTest.cpp)
vl_add_test(ai_create_video_screen_tests WIDGETS
  LIBS vl_ui vl_clip_encoder
  SOURCES CreateVideoViewTest.cpp)
vl_add_test(ai_create_video_end_to_end_tests WIDGETS
  LIBS vl_ui vl_fake_backend
  SOURCES CreateVideoEndToEndTest.cpp)
# The screenshot program over the video effects screen and the presets grid, run as a separate process.
vl_add_test(ai_create_video_screenshot_tests
  LIBS Qt6::Gui
  SOURCES CreateVideoScreenshotTest.cpp)
vl_test_definitions(ai_create_video_screenshot_tests
  VL_SCREENSHOTS_PROGRAM="$<TARGET_FILE:vl_screenshots>")
vl_test_depends(ai_create_video_screenshot_tests vl_screenshots)
