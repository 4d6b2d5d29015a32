vl_sources(UI
  EditorBasePhoto.cpp
  EditorCanvasGeometry.cpp
  EditorRendering.cpp)
