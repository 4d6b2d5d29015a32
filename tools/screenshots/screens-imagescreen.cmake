# The prompt-to-image screen: idle, busy over the fake backend's held Flux
# prediction, and with a result.
vl_screenshot_screens(registerImageScreens ImageScreens.cpp)
