vl_sources(APP MainMenuSystem.cpp MenuCommands.cpp QuennelViewController.cpp)
