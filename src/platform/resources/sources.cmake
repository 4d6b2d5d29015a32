vl_sources(PLATFORM Resources.cpp)
