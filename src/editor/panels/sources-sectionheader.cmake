vl_sources(EDITOR SectionHeader.cpp)
