vl_sources(CORE AdManager2.cpp)
