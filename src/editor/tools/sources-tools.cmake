vl_sources(UI ElementToolManager.cpp FilterToolManager.cpp LiveImageProperties.cpp SliderRange.cpp)
