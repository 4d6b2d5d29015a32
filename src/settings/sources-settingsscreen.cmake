vl_sources(UI SettingsViewController.cpp)
