vl_sources(UI
  FlareImageView.cpp
  FlarePresetBuilder.cpp)
