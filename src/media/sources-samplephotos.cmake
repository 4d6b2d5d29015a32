vl_sources(UI SamplePhotosView.cpp)
