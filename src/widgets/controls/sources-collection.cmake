vl_sources(WIDGETS
  CollectionViewLayout.cpp
  CollectionViewFlowLayout.cpp
  LeftAlignedCollectionViewFlowLayout.cpp
  PinterestLayout.cpp
  CollectionView.cpp
  TagCloudCollectionView.cpp)
