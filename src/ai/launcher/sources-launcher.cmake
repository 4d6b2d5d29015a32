vl_sources(AI ToolLauncher.cpp)
