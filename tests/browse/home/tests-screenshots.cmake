# The screenshot program, run as a separate process over one screen.
vl_add_test(browse_screenshots_tool_tests
  LIBS Qt6::Gui
  SOURCES ScreenshotsToolTest.cpp)
target_compile_definitions(browse_screenshots_tool_tests PRIVATE
  VL_SCREENSHOTS_PROGRAM="$<TARGET_FILE:vl_screenshots>")
add_dependencies(browse_screenshots_tool_tests vl_screenshots)
