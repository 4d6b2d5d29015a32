vl_sources(RENDER
  DiscBlurKernel.cpp
  ElementKernels.cpp
  MotionBlurKernel.cpp
  ZoomBlurKernel.cpp)
