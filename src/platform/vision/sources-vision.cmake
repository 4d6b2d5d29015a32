# The vision stand-ins need OpenCV, which vl_platform links.
vl_sources(PLATFORM PixelBuffer.cpp MultiArray.cpp ImageConversions.cpp CascadeFaceDetector.cpp
  SegmentationModel.cpp GrabCutSegmentationModel.cpp OnnxSegmentationModel.cpp PDLVision.cpp
  PDLFaceDetector2.cpp PhotoContainer.cpp HeifContainer.cpp PDLDepthData.cpp)
