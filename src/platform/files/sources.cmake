vl_sources(PLATFORM Folders.cpp)
