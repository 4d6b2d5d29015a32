vl_add_test(browse_galleries_tests WIDGETS LIBS vl_ui
  SOURCES DemoStylesGalleryTest.cpp DemoPickerSizesTest.cpp ThesaurusResultsTest.cpp PageStepTest.cpp)
