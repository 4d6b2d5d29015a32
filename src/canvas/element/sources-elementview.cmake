vl_sources(CANVAS
  ElementGeometry.cpp
  ElementHandleView.cpp
  ElementView.cpp
  ElementViewFlares.cpp
  ElementViewGestures.cpp
  ElementViewRendering.cpp
  ElementViewStates.cpp)
