vl_sources(UI HomeProjectsViewController.cpp)
