vl_sources(UI
  ElementGeometry.cpp
  ElementHandleView.cpp
  ElementView.cpp
  ElementViewGestures.cpp
  ElementViewRendering.cpp
  ElementViewStates.cpp)
