vl_sources(AI KestruneVideoView.cpp)
