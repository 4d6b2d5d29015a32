vl_add_test(ai_video_queue_screen_logic_tests
  LIBS vl_ui
  SOURCES VideoQueueViewLogicTest.cpp)
vl_add_test(ai_video_queue_screen_tests WIDGETS
  LIBS vl_ui vl_clip_encoder
  SOURCES VideoQueueViewTest.cpp)
vl_add_test(ai_video_queue_screen_end_to_end_tests WIDGETS
  LIBS vl_ui vl_fake_backend vl_clip_encoder
  SOURCES VideoQueueEndToEndTest.cpp)
# The screenshot program over the queue screen, run as a separate process.
vl_add_test(ai_video_queue_screen_screenshot_tests
  LIBS Qt6::Gui
  SOURCES VideoQueueScreenshotTest.cpp)
vl_test_definitions(ai_video_queue_screen_screenshot_tests
  VL_SCREENSHOTS_PROGRAM="$<TARGET_FILE:vl_screenshots>")
vl_test_depends(ai_video_queue_screen_screenshot_tests vl_screenshots)
