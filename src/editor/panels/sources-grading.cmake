vl_sources(EDITOR AdjustmentType.cpp EditParameter.cpp TrackGradient.cpp PanelModel.cpp CustomSlider.cpp
           ParameterRowView.cpp ToneCurveView.cpp AdjustmentsPanel.cpp AdjustmentsView.cpp
           AdjustmentsViewHostViewController.cpp SidebarFrame.cpp)
