vl_sources(UI
  RefreshControl.cpp)
