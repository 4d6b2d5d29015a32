vl_sources(CANVAS ElementViewMask.cpp)
