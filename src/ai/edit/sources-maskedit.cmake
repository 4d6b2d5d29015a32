vl_sources(AI ImageEditElementStore.cpp ImageEditRequest.cpp AnalyzeRequest.cpp)
vl_sources(AI KestruneImageEdit.cpp ImageEditScreen.cpp KestruneReplace.cpp KestrunePortrait.cpp KestruneAnalyze.cpp
  KestruneExpander.cpp)
