vl_add_test(platform_strings_tests
  LIBS vl_platform
  SOURCES StringsTableTest.cpp)

# Compiled in directly with the Presenter, like the other widget stand-ins.
vl_add_test(platform_action_sheet_tests WIDGETS
  LIBS vl_platform
  SOURCES ActionSheetTest.cpp
          ../../../src/platform/ui/ActionSheet.cpp
          ../../../src/platform/ui/Presenter.cpp)
