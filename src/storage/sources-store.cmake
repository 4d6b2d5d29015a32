vl_sources(CORE
  DocumentStore.cpp)
