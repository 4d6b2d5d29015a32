vl_sources(UI CropGeometry.cpp CropViewController.cpp)
