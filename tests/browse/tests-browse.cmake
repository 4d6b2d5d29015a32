vl_add_test(browse_store_tests
  LIBS vl_core
  SOURCES DocumentStoreTest.cpp)
