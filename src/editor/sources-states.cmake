vl_sources(UI EditorLayoutFrames.cpp ViewStateConfiguration.cpp)
vl_sources(UI EditorLayoutPass.cpp EditorViewStates.cpp)
