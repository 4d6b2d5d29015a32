vl_sources(AI ImageStylesCell.cpp ImageStylesView.cpp ImageStylesViewHost.cpp StyleDemoCell.cpp)
