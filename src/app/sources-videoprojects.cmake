vl_sources(UI VideoProjects.cpp)
