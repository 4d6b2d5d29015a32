vl_sources(CORE
  GuidePlane.cpp
  LensBlurKernel.cpp
  LensFilter.cpp
  LensKernels.cpp)
