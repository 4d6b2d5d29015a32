vl_sources(PLATFORM PhotoLibrary.cpp)
