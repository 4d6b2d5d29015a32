vl_sources(PLATFORM HttpClient.cpp)
