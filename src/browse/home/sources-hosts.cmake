vl_sources(UI HomeViewHostViewController.cpp ProjectsViewHost.cpp)
