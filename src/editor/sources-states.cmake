vl_sources(EDITOR EditorLayoutFrames.cpp EditorScreenPlacement.cpp ViewStateConfiguration.cpp)
vl_sources(EDITOR EditorLayoutPass.cpp EditorViewStates.cpp)
