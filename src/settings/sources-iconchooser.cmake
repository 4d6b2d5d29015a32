vl_sources(SETTINGS IconViewController.cpp GridComponent.cpp)
