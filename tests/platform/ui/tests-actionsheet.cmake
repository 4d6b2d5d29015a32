vl_add_test(platform_strings_tests
  LIBS vl_platform
  SOURCES StringsTableTest.cpp)

vl_add_test(platform_action_sheet_tests WIDGETS
  LIBS vl_platform_widgets
  SOURCES ActionSheetTest.cpp)
