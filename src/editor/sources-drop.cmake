vl_sources(UI EditorDrop.cpp EditorLayerImport.cpp)
