vl_sources(AI KestruneUser.cpp)
