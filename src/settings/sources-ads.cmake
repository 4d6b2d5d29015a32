# Cross-promotion ads: the ad record and its schedule, and the ad screen.
vl_sources(CORE AdManager.cpp)
vl_sources(UI AdViewController.cpp)
