vl_sources(UI
  ElementPlacement.cpp)
