vl_sources(UI AnimationFrameOrder.cpp AnimationVideoWriter.cpp)
