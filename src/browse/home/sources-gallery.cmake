vl_sources(UI ImageGalleryView.cpp)
