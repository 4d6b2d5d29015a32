vl_sources(UI MainViewController.cpp)
vl_sources(UI EditorScreenLayout.cpp)
