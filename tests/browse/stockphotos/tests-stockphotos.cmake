vl_add_test(stockphotos_tests
  LIBS vl_ui
  SOURCES StockPhotoRecordsTest.cpp StockPhotoRequestsTest.cpp PagedDataSourceTest.cpp ImageDownloadTest.cpp)
vl_add_test(stockphotos_fake_service_tests
  LIBS vl_ui vl_fake_backend
  SOURCES FakeStockPhotosTest.cpp)
