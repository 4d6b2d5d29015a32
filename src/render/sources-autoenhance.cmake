vl_sources(CORE
  AutoEnhancer.cpp)
