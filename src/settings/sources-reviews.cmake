vl_sources(SETTINGS AdManager2.cpp)
