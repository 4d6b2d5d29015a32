vl_sources(UI KestruneVideoView.cpp)
