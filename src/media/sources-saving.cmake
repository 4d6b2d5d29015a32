vl_sources(CORE VideoSaving.cpp)
vl_sources(UI KestrunePromptManager.cpp)
