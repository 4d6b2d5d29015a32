vl_sources(UI CanvasElementView.cpp EditorCommands.cpp)
