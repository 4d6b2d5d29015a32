vl_sources(UI CameraCaptureLogic.cpp CameraImageView.cpp CameraBarButton.cpp PDLCameraFocusSquare.cpp
           PDLYCameraViewController.cpp)
