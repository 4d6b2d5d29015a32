vl_add_test(model_stock_mask_tests LIBS vl_model SOURCES StockMasksTest.cpp)
