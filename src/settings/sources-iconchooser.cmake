vl_sources(UI IconViewController.cpp GridComponent.cpp)
