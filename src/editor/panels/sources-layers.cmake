vl_sources(UI LayersPanelLayout.cpp LayerPictureButton.cpp LayerCell.cpp LayerDragSnapshot.cpp
           LayersViewController.cpp)
