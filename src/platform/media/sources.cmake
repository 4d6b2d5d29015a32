vl_sources(PLATFORM VideoReader.cpp)
