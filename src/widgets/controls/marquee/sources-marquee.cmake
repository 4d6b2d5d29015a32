vl_sources(WIDGETS
  MarqueeAnimation.cpp
  MarqueeLabel.cpp)
