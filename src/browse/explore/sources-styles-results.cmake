vl_sources(UI DemoStylesView.cpp ResultsViewController.cpp)
