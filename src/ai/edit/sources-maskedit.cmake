vl_sources(CORE ImageEditElementStore.cpp ImageEditRequest.cpp AnalyzeRequest.cpp)
vl_sources(UI KestruneImageEdit.cpp ImageEditScreen.cpp KestruneReplace.cpp KestrunePortrait.cpp KestruneAnalyze.cpp
  KestruneExpander.cpp)
