vl_sources(PLATFORM LinkOpener.cpp)
vl_sources(PLATFORM_WIDGETS ReviewRequest.cpp)
