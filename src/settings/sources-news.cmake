vl_sources(UI NewsViewController.cpp)
