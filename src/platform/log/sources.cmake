vl_sources(PLATFORM Log.cpp)
