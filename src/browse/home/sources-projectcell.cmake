vl_sources(UI ProjectCell.cpp ProjectCellThumbnailView.cpp)
