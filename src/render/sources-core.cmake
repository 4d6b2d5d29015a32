vl_sources(CORE
  KestruneCore.cpp
  ParallelBands.cpp
  RenderChain.cpp
  RenderContext.cpp
  RenderPlan.cpp)
