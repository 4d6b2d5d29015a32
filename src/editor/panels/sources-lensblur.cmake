vl_sources(UI
  LensBlurPanel.cpp
  LensBlurView.cpp
  LensBlurViewHostViewController.cpp
  LensTypeButton.cpp)
