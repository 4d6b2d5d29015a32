vl_sources(UI HomeView.cpp HomeDropZone.cpp HomeHeroView.cpp HomeRecentProjectsRow.cpp)
