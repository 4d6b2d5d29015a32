vl_add_test(browse_explore_store_tests
  LIBS vl_core
  SOURCES ExploreDocumentStoreTest.cpp)
