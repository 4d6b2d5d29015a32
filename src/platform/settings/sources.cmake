vl_sources(PLATFORM Settings.cpp)
