vl_sources(CORE ImageEditElementStore.cpp ImageEditRequest.cpp)
vl_sources(UI KestruneImageEdit.cpp MaskedEditScreen.cpp KestruneReplace.cpp KestrunePortrait.cpp)
