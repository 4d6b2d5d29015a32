vl_sources(WIDGETS TapActionCell.cpp)
