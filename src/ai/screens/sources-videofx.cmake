vl_sources(UI VideoPresetButton.cpp)
