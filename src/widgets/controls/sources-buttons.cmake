vl_sources(UI
  ToolIconButton.cpp
  CategoryButton.cpp)
