vl_sources(EDITOR EditorCommands.cpp)
