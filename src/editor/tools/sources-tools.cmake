vl_sources(EDITOR ElementToolManager.cpp FilterToolManager.cpp LiveImageProperties.cpp SliderRange.cpp)
