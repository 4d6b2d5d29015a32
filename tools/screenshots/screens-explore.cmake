# The explore screen over the fake backend's published pictures.
vl_screenshot_screens(registerExploreScreens ExploreScreens.cpp)
# The program is made after every list is read; link the fake backend then.
cmake_language(DEFER CALL target_link_libraries vl_screenshots PRIVATE vl_fake_backend)
