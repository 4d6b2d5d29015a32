vl_sources(UI AdjustmentType.cpp EditParameter.cpp TrackGradient.cpp PanelModel.cpp CustomSlider.cpp)
