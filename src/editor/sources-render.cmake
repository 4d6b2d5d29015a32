vl_sources(UI
  EditorCanvasGeometry.cpp)
