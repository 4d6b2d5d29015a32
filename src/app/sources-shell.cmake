vl_sources(UI
  AppDelegate.cpp
  AppWindow.cpp
  Application.cpp
  KestruneManager.cpp
  SceneDelegate.cpp
  SplitViewController.cpp)
