vl_sources(BROWSE HomeView.cpp HomeDropZone.cpp HomeHeroView.cpp HomeRecentProjectsRow.cpp)
