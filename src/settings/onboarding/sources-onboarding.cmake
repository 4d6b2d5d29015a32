# The onboarding pager and the three-page introduction built on it.
vl_sources(SETTINGS
  OnboardImageView.cpp
  OnboardOverlay.cpp
  OnboardPage.cpp
  OnboardPageControl.cpp
  OnboardPager.cpp
  OnboardPaging.cpp
  OnboardingViewController.cpp
  PagingScrollView.cpp)
