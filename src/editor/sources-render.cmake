vl_sources(EDITOR
  EditorBasePhoto.cpp
  EditorCanvasGeometry.cpp
  EditorRendering.cpp)
