vl_sources(UI
  LoadingDevelopmentViews.cpp
  LoadingFlagAnimations.cpp
  LoadingIndicator.cpp
  LoadingStepAnimations.cpp
  LoadingViews.cpp
)
