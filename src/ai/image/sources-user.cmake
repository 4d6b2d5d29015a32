vl_sources(CORE KestruneUser.cpp)
