vl_sources(WIDGETS
  LoadingDevelopmentViews.cpp
  LoadingFlagAnimations.cpp
  LoadingIndicator.cpp
  LoadingStepAnimations.cpp
  LoadingViews.cpp
)
