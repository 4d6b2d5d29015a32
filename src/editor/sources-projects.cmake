vl_sources(UI EditorProjects.cpp EditorSession.cpp)
