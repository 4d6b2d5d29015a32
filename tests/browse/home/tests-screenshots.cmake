# The screenshot program, run as a separate process over one screen.
vl_add_test(browse_screenshots_tool_tests
  LIBS Qt6::Gui
  SOURCES ScreenshotsToolTest.cpp)
vl_test_definitions(browse_screenshots_tool_tests
  VL_SCREENSHOTS_PROGRAM="$<TARGET_FILE:vl_screenshots>")
vl_test_depends(browse_screenshots_tool_tests vl_screenshots)
