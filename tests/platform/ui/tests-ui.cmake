vl_add_test(platform_ui_tests
  LIBS vl_platform
  SOURCES DeviceIdiomTest.cpp PasteboardTest.cpp SystemSymbolTest.cpp TypeIdentifiersTest.cpp)

# The widget half of the stand-ins: vl_platform_widgets, without the rest of
# the interface.
vl_add_test(platform_ui_widget_tests WIDGETS
  LIBS vl_platform_widgets
  SOURCES PresenterTest.cpp FilePickerTest.cpp)
