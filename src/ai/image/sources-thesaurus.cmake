vl_sources(CORE Thesaurus.cpp)
