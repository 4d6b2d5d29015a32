vl_sources(AI
  GalleryPublishing.cpp
  KestruneImageView.cpp)
