vl_add_test(settings_screen_tests WIDGETS
  LIBS vl_ui
  SOURCES SettingsViewControllerTest.cpp IconViewControllerTest.cpp)
