vl_sources(WIDGETS
  MasonryLayout.cpp
  Masonry.cpp)
