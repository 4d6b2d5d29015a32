vl_sources(UI KestruneVideo.cpp)
