vl_sources(UI EditorSelection.cpp EditorUndoRedo.cpp)
