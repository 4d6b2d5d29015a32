vl_sources(UI ProfileCell.cpp)
