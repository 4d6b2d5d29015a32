vl_sources(CORE
  LensStage.cpp)
