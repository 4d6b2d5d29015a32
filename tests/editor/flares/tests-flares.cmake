vl_add_test(editor_flare_tests WIDGETS
  LIBS vl_ui
  SOURCES FlarePresetBuilderTest.cpp FlarePresetTableTest.cpp FlareTexturesTest.cpp)
