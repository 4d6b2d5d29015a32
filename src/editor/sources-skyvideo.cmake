vl_sources(UI EditorSkyVideo.cpp)
