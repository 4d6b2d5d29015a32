vl_sources(UI KestruneVideo.cpp KestruneVideoLogic.cpp)
