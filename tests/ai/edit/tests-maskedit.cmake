vl_add_test(ai_edit_mask_store_tests
  LIBS vl_core
  SOURCES ImageEditElementStoreTest.cpp)
vl_add_test(ai_edit_mask_editor_tests WIDGETS
  LIBS vl_ui
  SOURCES KestruneImageEditTest.cpp)
vl_add_test(ai_edit_image_edit_screens_tests WIDGETS
  LIBS vl_ui vl_fake_backend
  SOURCES ImageEditScreensTest.cpp)
# The screenshot program over the mask editor, run as a separate process.
vl_add_test(ai_edit_mask_screenshot_tests
  LIBS Qt6::Gui
  SOURCES MaskEditScreenshotTest.cpp)
vl_test_definitions(ai_edit_mask_screenshot_tests
  VL_SCREENSHOTS_PROGRAM="$<TARGET_FILE:vl_screenshots>")
vl_test_depends(ai_edit_mask_screenshot_tests vl_screenshots)
vl_add_test(ai_edit_analyze_tests WIDGETS
  LIBS vl_ui vl_fake_backend
  SOURCES KestruneAnalyzeTest.cpp)
vl_add_test(ai_edit_expand_tests WIDGETS
  LIBS vl_ui vl_fake_backend
  SOURCES KestruneExpanderTest.cpp)
