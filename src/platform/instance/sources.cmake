vl_sources(PLATFORM SingleInstance.cpp QuitSignals.cpp)
