vl_sources(EDITOR EditorCategoryTabs.cpp)
