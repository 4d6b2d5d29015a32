vl_sources(EDITOR AdjustmentType.cpp AdjustmentSliders.cpp EditParameter.cpp TrackGradient.cpp PanelModel.cpp CustomSlider.cpp
           ParameterRowView.cpp ToneCurveView.cpp AdjustmentsPanel.cpp AdjustmentsView.cpp
           AdjustmentsViewHostViewController.cpp SidebarFrame.cpp)
