# Cross-promotion ads: the ad record and its schedule, and the ad screen.
vl_sources(SETTINGS AdManager.cpp)
vl_sources(SETTINGS AdViewController.cpp)
