vl_sources(CORE KestruneAnalytics.cpp)
