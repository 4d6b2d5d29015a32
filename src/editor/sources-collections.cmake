vl_sources(UI EditorCollections.cpp EditorImageSteps.cpp)
