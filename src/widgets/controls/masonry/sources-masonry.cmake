vl_sources(UI
  MasonryLayout.cpp
  Masonry.cpp)
