vl_sources(UI
  MarqueeAnimation.cpp
  MarqueeLabel.cpp)
