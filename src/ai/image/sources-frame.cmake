vl_sources(UI
  KestrunePromptFrame.cpp
  KestrunePromptScreen.cpp
  TagCloudCollectionViewCell.cpp)
