vl_sources(STORAGE
  DocumentStore.cpp)
