vl_sources(PLATFORM NotificationCenter.cpp)
