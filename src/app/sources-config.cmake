vl_sources(CORE KestruneConfig.cpp)
