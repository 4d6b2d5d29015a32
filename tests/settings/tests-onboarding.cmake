vl_add_test(settings_onboarding_tests WIDGETS
  LIBS vl_ui
  SOURCES onboarding/OnboardPagingTest.cpp onboarding/OnboardPagerTest.cpp
          onboarding/OnboardingViewControllerTest.cpp)
vl_add_test(settings_info_tests WIDGETS
  LIBS vl_ui
  SOURCES InfoScreensTest.cpp AdManagerTest.cpp)
