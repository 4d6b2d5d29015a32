vl_sources(UI ProjectsGrid.cpp ProjectsGridLayout.cpp ProjectsView.cpp)
