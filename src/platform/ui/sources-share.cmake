vl_sources(UI ShareSheet.cpp)
