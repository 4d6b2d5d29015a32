vl_add_test(ai_edit_mask_store_tests
  LIBS vl_core
  SOURCES ImageEditElementStoreTest.cpp)
