# The image-to-video screen ready, and busy over the fake backend's held job.
vl_screenshot_screens(registerVideoScreens VideoScreens.cpp)
