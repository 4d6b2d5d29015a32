# The gallery pager and the demo picture picker.
vl_screenshot_screens(registerPagerGalleryScreens PagerGalleryScreens.cpp)
