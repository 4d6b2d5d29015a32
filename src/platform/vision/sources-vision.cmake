# The vision stand-ins need OpenCV, which vl_core links: they belong to the CORE layer.
vl_sources(CORE PixelBuffer.cpp MultiArray.cpp ImageConversions.cpp CascadeFaceDetector.cpp
  SegmentationModel.cpp GrabCutSegmentationModel.cpp OnnxSegmentationModel.cpp PDLVision.cpp
  PDLFaceDetector2.cpp PhotoContainer.cpp HeifContainer.cpp PDLDepthData.cpp)
