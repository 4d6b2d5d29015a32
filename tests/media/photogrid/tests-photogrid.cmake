vl_add_test(media_photogrid_model_tests
  LIBS vl_ui
  SOURCES PhotoGridModelTest.cpp)
vl_add_test(media_photogrid_picker_tests WIDGETS
  LIBS vl_ui
  SOURCES PhotoGridPickerTest.cpp)
vl_add_test(media_photogrid_editor_tests WIDGETS
  LIBS vl_ui
  SOURCES PhotoGridEditorTest.cpp)
