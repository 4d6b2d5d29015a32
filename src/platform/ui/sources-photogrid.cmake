vl_sources(UI PhotoLibraryGrid.cpp)
