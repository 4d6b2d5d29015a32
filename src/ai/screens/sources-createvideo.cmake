vl_sources(UI CreateVideoViewHost.cpp)
