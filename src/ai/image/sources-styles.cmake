vl_sources(UI ImageStylesCell.cpp ImageStylesView.cpp ImageStylesViewHost.cpp StyleDemoCell.cpp)
