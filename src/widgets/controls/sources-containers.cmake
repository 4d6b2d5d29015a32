vl_sources(WIDGETS SplitViewController.cpp Icon.cpp)
vl_sources(WIDGETS RootTabs.cpp)
