# Small helpers every layer above the platform may use: colours, strings,
# images, first lines of files, launch tracking. No widgets.
vl_sources(COMMON
  CloudAsset.cpp
  Coordinator.cpp
  ColorUtil.cpp
  ColorWithHexString.cpp
  FirstLine.cpp
  ImageHelpers.cpp
  DeferredPng.cpp
  PngEncoding.cpp
  SharedConstants.cpp
  StringHelpers.cpp
  UIDeviceHardware.cpp
  RatingPrompt.cpp
  VersionTracker.cpp)
