vl_sources(CORE RemixRequest.cpp)
vl_sources(UI KestruneRemix.cpp)
