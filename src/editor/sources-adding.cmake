vl_sources(UI EditorAddElements.cpp)
