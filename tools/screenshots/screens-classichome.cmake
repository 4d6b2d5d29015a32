# The classic home screen, over the fake backend's news records.
vl_screenshot_screens(registerClassicHomeScreens ClassicHomeScreens.cpp)
