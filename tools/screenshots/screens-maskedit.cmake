# The mask editor mid-erase; Replace, Portrait and Expand with a picture and
# their result; the describing screen with its description.
vl_screenshot_screens(registerMaskEditScreens MaskEditScreens.cpp)
