vl_sources(UI
  FlareImageView.cpp)
