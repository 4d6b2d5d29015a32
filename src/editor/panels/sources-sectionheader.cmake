vl_sources(UI SectionHeader.cpp)
