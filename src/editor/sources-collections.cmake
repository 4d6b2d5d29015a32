vl_sources(EDITOR EditorCollections.cpp EditorImageSteps.cpp)
