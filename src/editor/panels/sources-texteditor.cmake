vl_sources(UI TextViewController.cpp)
