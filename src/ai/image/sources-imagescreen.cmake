# The prompt-to-image screen, its output view and its model table.
vl_sources(AI
  KestruneController.cpp
  KestruneControllerModels.cpp
  KestruneControllerOutputView.cpp)
