vl_sources(SETTINGS SettingsViewController.cpp)
