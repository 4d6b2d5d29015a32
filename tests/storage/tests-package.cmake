vl_add_test(storage_package_tests
  LIBS vl_core
  SOURCES PDLDocumentTest.cpp)
