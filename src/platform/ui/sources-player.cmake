vl_sources(PLATFORM_WIDGETS LoopingPlayerView.cpp VideoSurface.cpp)
