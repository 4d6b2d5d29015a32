vl_sources(UI DemoImageView.cpp DemoImagesView.cpp)
