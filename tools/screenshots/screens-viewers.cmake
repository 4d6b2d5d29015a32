# The result viewers.
vl_screenshot_screens(registerViewerScreens ViewerScreens.cpp)
