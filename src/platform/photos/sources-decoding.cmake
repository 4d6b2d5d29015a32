vl_sources(PLATFORM ImageDecoding.cpp)
