vl_sources(BROWSE WindowSizeToggle.cpp)
