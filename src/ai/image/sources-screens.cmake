vl_sources(UI
  KestrunePromptHistory.cpp
  KestruneThesaurus.cpp
  StandInScreen.cpp)
