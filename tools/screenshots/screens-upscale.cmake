# The upscale screen, busy over the fake backend's held upscaler.
vl_screenshot_screens(registerUpscaleScreens UpscaleScreens.cpp)
