vl_sources(RENDER
  AutoEnhancer.cpp)
