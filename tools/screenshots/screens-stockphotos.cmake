# Screens of the stock-photo picker, over the fake backend's stock-photo service.
vl_screenshot_screens(registerStockPhotoScreens StockPhotoScreens.cpp)
# The program is made after every list is read; link the fake backend then.
cmake_language(DEFER CALL target_link_libraries vl_screenshots PRIVATE vl_fake_backend)
