vl_sources(APP VideoProjects.cpp)
