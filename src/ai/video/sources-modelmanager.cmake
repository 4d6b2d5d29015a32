vl_sources(AI ModelManager.cpp)
