vl_sources(CANVAS
  ElementPlacement.cpp)
