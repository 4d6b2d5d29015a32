vl_sources(WIDGETS
  WaitingCloud.cpp
  WordSphere.cpp
  DotGalaxy.cpp
  ZoomableModifier.cpp)
