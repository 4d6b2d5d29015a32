# The info, help, tutorial and demo-video screens.
vl_sources(SETTINGS InfoScreenParts.cpp InfoViewController.cpp PDLHelpViewController.cpp TutorialViewController.cpp
           VideoViewController.cpp)
