vl_sources(UI HomeViewHostViewController.cpp ProjectOpening.cpp ProjectsViewHost.cpp)
