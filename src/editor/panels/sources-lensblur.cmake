vl_sources(EDITOR
  LensBlurPanel.cpp
  LensBlurView.cpp
  LensBlurViewHostViewController.cpp
  LensTypeButton.cpp)
