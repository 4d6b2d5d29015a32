vl_add_test(platform_share_sheet_tests WIDGETS
  LIBS vl_ui
  SOURCES ShareSheetTest.cpp)
