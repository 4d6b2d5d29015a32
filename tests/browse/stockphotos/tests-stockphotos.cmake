vl_add_test(stockphotos_tests
  LIBS vl_ui
  SOURCES StockPhotoRecordsTest.cpp StockPhotoRequestsTest.cpp PagedDataSourceTest.cpp ImageDownloadTest.cpp)
vl_add_test(stockphotos_fake_service_tests
  LIBS vl_ui vl_fake_backend
  SOURCES FakeStockPhotosTest.cpp)
vl_add_test(stockphotos_screen_tests WIDGETS
  LIBS vl_ui vl_fake_backend
  SOURCES WaterfallLayoutTest.cpp PhotoPickerScreenTest.cpp)
# The picker grabbed over the fake service.
vl_add_grab_test(stockphotos_grab
  LIBS vl_ui vl_fake_backend
  SOURCES PhotoPickerGrabTest.cpp)
# The screenshot program's stock-photo screens, run as a separate process.
vl_add_test(stockphotos_screenshots_tests
  LIBS Qt6::Gui
  SOURCES StockPhotoScreenshotsTest.cpp)
vl_test_definitions(stockphotos_screenshots_tests
  VL_SCREENSHOTS_PROGRAM="$<TARGET_FILE:vl_screenshots>")
vl_test_depends(stockphotos_screenshots_tests vl_screenshots)
