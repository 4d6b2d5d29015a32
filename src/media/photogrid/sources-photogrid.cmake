vl_sources(UI PhotoGridModel.cpp PhotoFileReading.cpp PDLPhotoPickerCell.cpp PDLCustomImagePicker.cpp)
