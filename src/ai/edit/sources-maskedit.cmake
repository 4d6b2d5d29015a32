vl_sources(CORE ImageEditElementStore.cpp)
vl_sources(UI KestruneImageEdit.cpp)
