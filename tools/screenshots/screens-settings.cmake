# The settings screen.
vl_screenshot_screens(registerSettingsScreens SettingsScreens.cpp)
