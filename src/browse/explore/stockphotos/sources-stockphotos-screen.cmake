vl_sources(BROWSE WaterfallLayout.cpp PhotoView.cpp PhotoCell.cpp PagingView.cpp EmptyView.cpp CustomSearchBar.cpp
  NavigationBarAppearance.cpp UnsplashPhotoPickerPreviewViewController.cpp UnsplashPhotoPickerViewController.cpp
  UnsplashPhotoPicker.cpp)
