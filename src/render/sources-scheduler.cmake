vl_sources(CORE
  RenderScheduler.cpp)
