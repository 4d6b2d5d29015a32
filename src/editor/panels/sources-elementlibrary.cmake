vl_sources(UI ElementsViewController.cpp)
