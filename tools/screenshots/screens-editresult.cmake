# The edit-result viewer, as the edit tools show their result.
vl_screenshot_screens(registerEditResultScreens EditResultScreens.cpp)
