vl_sources(UI EditorLayoutFrames.cpp ViewStateConfiguration.cpp)
