vl_sources(UI EditorAnimationExport.cpp)
