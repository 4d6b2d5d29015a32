vl_sources(SETTINGS CloudManager.cpp)
