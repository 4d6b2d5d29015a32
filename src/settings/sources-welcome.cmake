vl_sources(UI WelcomeViewController.cpp)
