vl_add_test(media_camera_tests WIDGETS
  LIBS vl_ui
  SOURCES CameraCaptureLogicTest.cpp PDLYCameraViewControllerTest.cpp CameraSourceQtTest.cpp)

# The camera screen in a window, without and with a camera.
vl_add_grab_test(media_camera_grab
  LIBS vl_ui
  SOURCES CameraScreenGrabTest.cpp)
