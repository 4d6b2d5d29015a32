# The onboarding pages and the info, demo-video, tutorial and help screens.
vl_screenshot_screens(registerOnboardingScreens OnboardingScreens.cpp)
