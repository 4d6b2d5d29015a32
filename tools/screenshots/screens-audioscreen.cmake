# The sound screen with a video brought in.
vl_screenshot_screens(registerAudioScreens AudioScreens.cpp)
