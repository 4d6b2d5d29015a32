vl_sources(PLATFORM LinkOpener.cpp)
vl_sources(UI ReviewRequest.cpp)
