# The video queue screen with every status.
vl_screenshot_screens(registerVideoQueueScreens VideoQueueScreens.cpp)
