vl_sources(AI RemixRequest.cpp)
vl_sources(AI KestruneRemix.cpp)
