vl_sources(UI EditorCategoryTabs.cpp)
