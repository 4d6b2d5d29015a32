vl_sources(CORE ModelManager.cpp)
