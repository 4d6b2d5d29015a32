vl_add_test(app_shell_tests WIDGETS
  LIBS vl_ui
  SOURCES KestruneConfigTest.cpp RemoteSettingsLoopbackTest.cpp SceneDelegateTest.cpp)
