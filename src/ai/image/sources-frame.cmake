vl_sources(AI
  KestrunePromptFrame.cpp
  KestrunePromptScreen.cpp
  TagCloudCollectionViewCell.cpp)
