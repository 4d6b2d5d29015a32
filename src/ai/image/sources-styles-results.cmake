vl_sources(AI DemoStylesView.cpp ResultsViewController.cpp)
