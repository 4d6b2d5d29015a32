vl_sources(UI EditorGestures.cpp EditorMaskTools.cpp)
