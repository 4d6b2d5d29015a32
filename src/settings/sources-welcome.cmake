vl_sources(SETTINGS WelcomeViewController.cpp)
