vl_sources(PLATFORM_WIDGETS ActionSheet.cpp)
