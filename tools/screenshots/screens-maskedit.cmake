# The mask editor mid-erase; Replace and Portrait with a picture and their result.
vl_screenshot_screens(registerMaskEditScreens MaskEditScreens.cpp)
