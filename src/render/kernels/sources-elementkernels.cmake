vl_sources(CORE
  DiscBlurKernel.cpp
  ElementKernels.cpp
  MotionBlurKernel.cpp
  ZoomBlurKernel.cpp)
