vl_sources(UI MainMenuSystem.cpp MenuCommands.cpp QuennelViewController.cpp)
