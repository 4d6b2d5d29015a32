vl_sources(CORE
  CSV.cpp
  CatalogueCells.cpp
  KestruneData.cpp
  OELoadManager.cpp)
