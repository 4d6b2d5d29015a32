vl_sources(UI ActionSheet.cpp)
