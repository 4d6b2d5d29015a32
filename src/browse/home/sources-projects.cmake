vl_sources(UI BusyThumbnail.cpp ProjectDetailView2.cpp ProjectsGrid.cpp ProjectsGridLayout.cpp ProjectsView.cpp)
