vl_add_test(widgets_settings_table_tests WIDGETS
  LIBS vl_ui
  SOURCES SettingsRowsTest.cpp SettingsCellsTest.cpp QuickTableViewControllerTest.cpp)
