vl_sources(UI SidebarPanels.cpp)
