vl_add_test(platform_ui_tests
  LIBS vl_platform
  SOURCES DeviceIdiomTest.cpp PasteboardTest.cpp SystemSymbolTest.cpp TypeIdentifiersTest.cpp)

# The widget half of the stand-ins is compiled into this program directly, so
# it needs only vl_platform and Qt Widgets rather than the whole UI library.
vl_add_test(platform_ui_widget_tests WIDGETS
  LIBS vl_platform
  SOURCES PresenterTest.cpp FilePickerTest.cpp
          ../../../src/platform/ui/Presenter.cpp
          ../../../src/platform/ui/FilePicker.cpp
          ../../../src/platform/ui/ScriptedFilePicker.cpp)
