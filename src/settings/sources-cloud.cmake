vl_sources(CORE CloudManager.cpp)
