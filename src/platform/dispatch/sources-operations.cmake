vl_sources(PLATFORM OperationQueue.cpp)
