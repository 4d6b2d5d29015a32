vl_sources(CORE ImageEditElementStore.cpp)
