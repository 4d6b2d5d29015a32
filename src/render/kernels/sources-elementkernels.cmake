vl_sources(CORE
  DiscBlurKernel.cpp
  ElementKernels.cpp
  ZoomBlurKernel.cpp)
