vl_add_test(model_record_tests
  LIBS vl_model
  SOURCES RecordCodingTest.cpp ElementStateTest.cpp ImagePropertyFieldsTest.cpp)
vl_add_test(model_store_tests
  LIBS vl_model
  SOURCES ElementStoreTest.cpp SessionManagerTest.cpp ImagePropertyOperationsTest.cpp OEImageTest.cpp)
