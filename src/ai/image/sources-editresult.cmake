vl_sources(UI
  GalleryPublishing.cpp
  KestruneImageView.cpp)
