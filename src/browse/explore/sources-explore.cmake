vl_sources(BROWSE ExploreView.cpp ExploreViewParts.cpp ExploreViewHost.cpp)
