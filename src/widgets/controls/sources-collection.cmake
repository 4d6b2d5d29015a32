vl_sources(UI
  CollectionViewLayout.cpp
  CollectionViewFlowLayout.cpp
  LeftAlignedCollectionViewFlowLayout.cpp
  PinterestLayout.cpp
  CollectionView.cpp
  TagCloudCollectionView.cpp)
