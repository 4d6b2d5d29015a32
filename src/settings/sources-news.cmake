vl_sources(SETTINGS NewsViewController.cpp)
