vl_sources(UI VideoPresetButton.cpp CreateVideoViewLogic.cpp CreateVideoView.cpp CreateVideoViewFrameLook.cpp
           VideoPresetsView.cpp)
