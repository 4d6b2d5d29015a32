vl_sources(BROWSE ImageView.cpp ImageViewHost.cpp ExploreImageView.cpp)
