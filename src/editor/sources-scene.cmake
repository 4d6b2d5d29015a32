vl_sources(EDITOR EditorSceneToolbar.cpp EditorToolSlider.cpp)
