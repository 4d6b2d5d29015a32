vl_sources(BROWSE ImageGalleryView.cpp)
