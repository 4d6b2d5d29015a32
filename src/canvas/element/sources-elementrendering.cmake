vl_sources(UI
  ElementRendering.cpp)
