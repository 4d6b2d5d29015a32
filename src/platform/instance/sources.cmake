vl_sources(PLATFORM SingleInstance.cpp)
