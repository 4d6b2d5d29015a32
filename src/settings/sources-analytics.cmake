vl_sources(SETTINGS KestruneAnalytics.cpp)
