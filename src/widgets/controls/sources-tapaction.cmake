vl_sources(UI TapActionCell.cpp)
