# The gallery home over the fake backend's published pictures.
vl_screenshot_screens(registerGalleryHomeScreens GalleryHomeScreens.cpp)
cmake_language(DEFER CALL target_link_libraries vl_screenshots PRIVATE vl_fake_backend)
