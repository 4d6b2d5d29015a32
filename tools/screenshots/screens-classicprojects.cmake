# The classic projects browser.
vl_screenshot_screens(registerClassicProjectsScreens ClassicProjectsScreens.cpp)
