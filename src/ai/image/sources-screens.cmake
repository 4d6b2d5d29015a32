vl_sources(AI
  KestrunePromptHistory.cpp
  KestruneThesaurus.cpp
  StandInScreen.cpp)
