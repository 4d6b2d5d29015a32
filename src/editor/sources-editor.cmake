vl_sources(EDITOR MainViewController.cpp)
vl_sources(EDITOR EditorScreenLayout.cpp)
vl_sources(EDITOR EditorHost.cpp)
