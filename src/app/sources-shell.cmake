vl_sources(APP
  AppDelegate.cpp
  AppWindow.cpp
  Application.cpp
  KestruneManager.cpp
  SceneDelegate.cpp)
