vl_sources(CORE ExploreDocumentStore.cpp)
