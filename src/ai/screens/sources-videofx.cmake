vl_sources(AI VideoPresetButton.cpp CreateVideoViewLogic.cpp CreateVideoView.cpp CreateVideoViewFrameLook.cpp
           VideoPresetsView.cpp)
