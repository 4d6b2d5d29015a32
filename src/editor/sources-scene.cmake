vl_sources(UI EditorSceneToolbar.cpp EditorToolSlider.cpp)
