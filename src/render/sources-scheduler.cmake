vl_sources(RENDER
  RenderScheduler.cpp)
