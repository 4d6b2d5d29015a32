vl_add_test(platform_share_sheet_tests WIDGETS
  LIBS vl_platform_widgets
  SOURCES ShareSheetTest.cpp)
