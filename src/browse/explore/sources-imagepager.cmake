vl_sources(UI ImageView.cpp ImageViewHost.cpp ExploreImageView.cpp)
