vl_add_test(ai_edit_mask_store_tests
  LIBS vl_core
  SOURCES ImageEditElementStoreTest.cpp)
vl_add_test(ai_edit_mask_editor_tests WIDGETS
  LIBS vl_ui
  SOURCES KestruneImageEditTest.cpp)
vl_add_test(ai_edit_masked_screens_tests WIDGETS
  LIBS vl_ui vl_fake_backend
  SOURCES MaskedEditScreensTest.cpp)
