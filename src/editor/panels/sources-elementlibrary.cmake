vl_sources(EDITOR ElementsViewController.cpp)
