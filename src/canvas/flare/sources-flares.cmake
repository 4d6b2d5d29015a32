vl_sources(CANVAS
  FlarePresetBuilder.cpp
  FlarePresetTable.cpp
  FlareRandom.cpp)
