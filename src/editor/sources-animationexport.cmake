vl_sources(EDITOR EditorAnimationExport.cpp)
