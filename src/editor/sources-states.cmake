vl_sources(EDITOR EditorLayoutFrames.cpp ViewStateConfiguration.cpp)
vl_sources(EDITOR EditorLayoutPass.cpp EditorViewStates.cpp)
