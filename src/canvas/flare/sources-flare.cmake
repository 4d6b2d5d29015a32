vl_sources(CANVAS
  FlareImageView.cpp)
