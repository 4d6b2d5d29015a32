vl_sources(UI
  KestruneController.cpp
  KestrunePromptHistory.cpp
  KestruneThesaurus.cpp
  StandInScreen.cpp)
