vl_sources(AI DemoImageView.cpp DemoImagesView.cpp)
