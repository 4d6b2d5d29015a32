vl_sources(PLATFORM Dispatch.cpp VirtualClock.cpp)
