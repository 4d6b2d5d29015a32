vl_sources(BROWSE BusyThumbnail.cpp ProjectDetailView2.cpp ProjectsGrid.cpp ProjectsGridLayout.cpp ProjectsView.cpp)
