vl_sources(PLATFORM ImageDecoding.cpp)
vl_sources(PLATFORM JpegIntegrity.cpp)
