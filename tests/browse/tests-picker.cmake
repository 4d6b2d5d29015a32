vl_add_test(browse_picker_tests WIDGETS
  LIBS vl_ui
  SOURCES KestrunePickerTest.cpp)
