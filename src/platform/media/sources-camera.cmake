# The camera source: the interface and the stand-in devices need nothing but
# Qt Gui; the Qt Multimedia one goes with the layer that links Multimedia.
vl_sources(PLATFORM CameraSource.cpp CameraSourceFake.cpp)
vl_sources(PLATFORM_WIDGETS CameraSourceQt.cpp)
