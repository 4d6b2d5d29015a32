vl_sources(WIDGETS TableViewCell.cpp TableView.cpp DetailText.cpp CellIdentifier.cpp Row.cpp Section.cpp
  SettingsCellSetup.cpp SwitchCell.cpp QuickTableViewController.cpp)
