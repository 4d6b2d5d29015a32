vl_sources(MEDIA SamplePhotosView.cpp)
