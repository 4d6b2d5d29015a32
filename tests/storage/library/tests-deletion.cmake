vl_add_test(storage_library_deletion_tests
  LIBS vl_storage
  SOURCES DeletionDuringRefreshTest.cpp)
