vl_sources(MEDIA VideoSaving.cpp)
vl_sources(MEDIA KestrunePromptManager.cpp)
