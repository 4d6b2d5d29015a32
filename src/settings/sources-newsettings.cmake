vl_sources(SETTINGS NewSettingsView.cpp)
