vl_sources(EDITOR EditorAddElements.cpp)
