vl_sources(PLATFORM Services.cpp)
