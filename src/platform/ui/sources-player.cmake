vl_sources(UI LoopingPlayerView.cpp)
