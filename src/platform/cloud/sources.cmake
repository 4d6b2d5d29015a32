vl_sources(PLATFORM CloudCore.cpp)
