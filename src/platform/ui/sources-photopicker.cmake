vl_sources(PLATFORM PhotoPickerResult.cpp)
vl_sources(UI ImagePickerViewController.cpp)
