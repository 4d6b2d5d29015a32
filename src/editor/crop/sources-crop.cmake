vl_sources(EDITOR CropGeometry.cpp CropViewController.cpp)
