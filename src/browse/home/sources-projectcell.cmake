vl_sources(BROWSE ProjectCell.cpp ProjectCellThumbnailView.cpp)
