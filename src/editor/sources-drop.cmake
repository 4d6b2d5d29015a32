vl_sources(EDITOR EditorDrop.cpp EditorLayerImport.cpp)
