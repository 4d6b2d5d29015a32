# The camera screen without a camera, with a live preview and with a still.
vl_screenshot_screens(registerCameraScreens CameraScreens.cpp)
