# The video effects screen ready and busy over the fake backend's held job,
# and the presets grid.
vl_screenshot_screens(registerVideoFxScreens VideoFxScreens.cpp)
