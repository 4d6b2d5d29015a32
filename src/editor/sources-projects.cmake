vl_sources(EDITOR EditorProjects.cpp EditorSession.cpp)
