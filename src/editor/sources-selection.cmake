vl_sources(EDITOR EditorSelection.cpp EditorUndoRedo.cpp)
