vl_sources(UI NewSettingsView.cpp)
