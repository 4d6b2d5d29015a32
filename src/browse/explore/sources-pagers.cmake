vl_sources(UI ImageViewPager.cpp ExploreViewController.cpp)
