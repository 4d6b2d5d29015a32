vl_sources(CANVAS
  ElementLayer.cpp)
