vl_sources(UI MainViewController.cpp)
