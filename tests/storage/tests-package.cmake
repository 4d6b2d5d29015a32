vl_add_test(storage_package_tests
  LIBS vl_storage
  SOURCES PDLDocumentTest.cpp)
