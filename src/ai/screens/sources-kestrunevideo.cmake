vl_sources(AI KestruneVideo.cpp KestruneVideoLogic.cpp)
