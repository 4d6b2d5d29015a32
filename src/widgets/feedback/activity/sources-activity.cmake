vl_sources(UI
  PDLRNActivityView.cpp
  RNActivityView.cpp
  RNProgressViews.cpp
)
