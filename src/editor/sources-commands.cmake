vl_sources(UI EditorCommands.cpp)
