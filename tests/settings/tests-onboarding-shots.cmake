# The screenshot program over the onboarding and info screens, run as a separate process.
vl_add_test(settings_onboarding_screenshot_tests
  LIBS Qt6::Gui
  SOURCES OnboardingScreenshotTest.cpp)
vl_test_definitions(settings_onboarding_screenshot_tests
  VL_SCREENSHOTS_PROGRAM="$<TARGET_FILE:vl_screenshots>")
vl_test_depends(settings_onboarding_screenshot_tests vl_screenshots)
