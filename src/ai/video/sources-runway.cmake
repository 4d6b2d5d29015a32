vl_sources(UI RunwayVideoJob.cpp)
