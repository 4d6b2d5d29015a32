vl_sources(UI ElementViewMask.cpp)
