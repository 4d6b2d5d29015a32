vl_add_test(ai_edit_upscale_request_tests
  LIBS vl_core vl_fake_backend
  SOURCES UpscaleRequestTest.cpp)
vl_add_test(ai_edit_upscale_screen_tests WIDGETS
  LIBS vl_ui vl_fake_backend
  SOURCES KestruneUpscaleTest.cpp)
# The screenshot program over the busy screen, run as a separate process.
vl_add_test(ai_edit_upscale_screenshot_tests
  LIBS Qt6::Gui
  SOURCES UpscaleScreenshotTest.cpp)
vl_test_definitions(ai_edit_upscale_screenshot_tests
  VL_SCREENSHOTS_PROGRAM="$<TARGET_FILE:vl_screenshots>")
vl_test_depends(ai_edit_upscale_screenshot_tests vl_screenshots)
