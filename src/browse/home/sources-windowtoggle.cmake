vl_sources(UI WindowSizeToggle.cpp)
