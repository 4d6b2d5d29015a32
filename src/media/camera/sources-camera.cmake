vl_sources(MEDIA CameraCaptureLogic.cpp CameraImageView.cpp CameraBarButton.cpp PDLCameraFocusSquare.cpp
           PDLYCameraViewController.cpp)
