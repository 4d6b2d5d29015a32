vl_sources(PLATFORM StringsTable.cpp)
