vl_sources(AI Thesaurus.cpp)
