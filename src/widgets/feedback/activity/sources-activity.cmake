vl_sources(WIDGETS
  PDLRNActivityView.cpp
  RNActivityView.cpp
  RNProgressViews.cpp
)
