vl_sources(BROWSE ImageViewPager.cpp ExploreViewController.cpp)
