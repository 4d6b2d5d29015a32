vl_sources(UI ExploreView.cpp ExploreViewParts.cpp ExploreViewHost.cpp)
