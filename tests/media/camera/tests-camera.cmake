vl_add_test(media_camera_tests WIDGETS
  LIBS vl_ui
  SOURCES CameraCaptureLogicTest.cpp PDLYCameraViewControllerTest.cpp CameraSourceQtTest.cpp)
