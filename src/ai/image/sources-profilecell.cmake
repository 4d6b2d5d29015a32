vl_sources(AI ProfileCell.cpp)
