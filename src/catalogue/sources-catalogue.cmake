vl_sources(CATALOGUE
  CSV.cpp
  CatalogueCells.cpp
  KestruneData.cpp
  OELoadManager.cpp)
