vl_sources(PLATFORM Folders.cpp FileLock.cpp)
