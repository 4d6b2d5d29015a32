vl_sources(EDITOR TextViewController.cpp)
