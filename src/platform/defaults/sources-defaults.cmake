vl_sources(PLATFORM UserDefaults.cpp)
