vl_sources(COMMON KestruneConfig.cpp)
