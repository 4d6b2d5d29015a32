vl_sources(RENDER
  KestruneCore.cpp
  ParallelBands.cpp
  RenderChain.cpp
  RenderContext.cpp
  RenderPlan.cpp)
