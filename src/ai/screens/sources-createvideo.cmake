vl_sources(AI CreateVideoViewHost.cpp)
