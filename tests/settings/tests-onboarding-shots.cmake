# The screenshot program over the onboarding and info screens, run as a separate process.
vl_add_test(settings_onboarding_screenshot_tests
  LIBS Qt6::Gui
  SOURCES OnboardingScreenshotTest.cpp)
target_compile_definitions(settings_onboarding_screenshot_tests PRIVATE
  VL_SCREENSHOTS_PROGRAM="$<TARGET_FILE:vl_screenshots>")
add_dependencies(settings_onboarding_screenshot_tests vl_screenshots)
