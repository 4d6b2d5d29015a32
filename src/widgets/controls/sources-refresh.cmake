vl_sources(WIDGETS
  RefreshControl.cpp)
