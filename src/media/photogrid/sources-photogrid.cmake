vl_sources(MEDIA PhotoGridModel.cpp PhotoFileReading.cpp PDLPhotoPickerCell.cpp PDLCustomImagePicker.cpp)
