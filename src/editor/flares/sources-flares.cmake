vl_sources(UI
  FlarePresetBuilder.cpp
  FlarePresetTable.cpp
  FlareRandom.cpp)
