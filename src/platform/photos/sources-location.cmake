vl_sources(PLATFORM PhotoLocation.cpp)
