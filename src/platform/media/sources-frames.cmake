vl_sources(PLATFORM VideoFrameImages.cpp)
