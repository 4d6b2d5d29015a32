vl_sources(UI FilterToolType.cpp Icon.cpp CellImageView.cpp PressFeedbackEffect.cpp CollectionCell.cpp
           ToolPickerCell.cpp FilterPickerCell.cpp ElementCell.cpp AnnotatedPhotoCell.cpp)
