# The picture picker's two tabs and the generated-video viewer.
vl_screenshot_screens(registerPickerScreens PickerScreens.cpp)
