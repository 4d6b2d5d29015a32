vl_sources(AI RunwayVideoJob.cpp)
