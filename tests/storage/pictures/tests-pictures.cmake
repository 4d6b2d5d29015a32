vl_add_test(storage_pictures_tests
  LIBS vl_storage
  SOURCES PackagePicturesTest.cpp)
