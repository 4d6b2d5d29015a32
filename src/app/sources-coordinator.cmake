vl_sources(APP CreateMenu.cpp MainMenuSystem.cpp MenuCommands.cpp QuennelViewController.cpp)
