vl_sources(UI
  WaitingCloud.cpp
  WordSphere.cpp
  DotGalaxy.cpp
  ZoomableModifier.cpp)
