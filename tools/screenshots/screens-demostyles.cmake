# The style picker.
vl_screenshot_screens(registerDemoStylesScreens DemoStylesScreens.cpp)
