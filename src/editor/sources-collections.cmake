vl_sources(UI EditorCollections.cpp)
