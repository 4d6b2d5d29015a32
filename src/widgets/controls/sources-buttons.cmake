vl_sources(WIDGETS
  ToolIconButton.cpp
  CategoryButton.cpp)
