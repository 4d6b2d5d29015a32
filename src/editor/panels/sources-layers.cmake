vl_sources(EDITOR LayersPanelLayout.cpp LayerPictureButton.cpp LayerCell.cpp LayerDragSnapshot.cpp
           LayersViewController.cpp)
