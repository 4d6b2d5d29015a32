vl_add_test(ai_edit_remix_request_tests
  LIBS vl_core
  SOURCES RemixRequestTest.cpp)
vl_add_test(ai_edit_remix_screen_tests WIDGETS
  LIBS vl_ui vl_fake_backend PkgConfig::EXIV2
  SOURCES KestruneRemixTest.cpp)
# The screenshot program over the remix and thesaurus screens, as a separate process.
vl_add_test(ai_edit_remix_screenshot_tests
  LIBS Qt6::Gui
  SOURCES RemixScreenshotTest.cpp)
vl_test_definitions(ai_edit_remix_screenshot_tests
  VL_SCREENSHOTS_PROGRAM="$<TARGET_FILE:vl_screenshots>")
vl_test_depends(ai_edit_remix_screenshot_tests vl_screenshots)
