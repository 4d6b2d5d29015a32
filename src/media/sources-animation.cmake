vl_sources(MEDIA AnimationFrameOrder.cpp AnimationVideoWriter.cpp)
