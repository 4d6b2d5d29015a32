# The photo grid and its long-press preview.
vl_screenshot_screens(registerPhotoGridScreens PhotoGridScreens.cpp)
