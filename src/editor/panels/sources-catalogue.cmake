vl_sources(EDITOR FilterToolType.cpp CellImageView.cpp PressFeedbackEffect.cpp CollectionCell.cpp
           ToolPickerCell.cpp FilterPickerCell.cpp ElementCell.cpp AnnotatedPhotoCell.cpp)
