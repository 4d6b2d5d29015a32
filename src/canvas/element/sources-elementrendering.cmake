vl_sources(CANVAS
  ElementRendering.cpp)
