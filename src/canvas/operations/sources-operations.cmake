vl_sources(UI
  ElementLayer.cpp)
