# The what's-new sheet.
vl_screenshot_screens(registerNewsScreens NewsScreens.cpp)
