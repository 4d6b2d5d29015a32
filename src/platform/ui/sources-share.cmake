vl_sources(PLATFORM_WIDGETS ShareSheet.cpp)
