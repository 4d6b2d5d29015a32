vl_sources(EDITOR EditorGestures.cpp EditorMaskTools.cpp)
