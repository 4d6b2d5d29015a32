vl_sources(BROWSE ExploreDocumentStore.cpp)
