vl_add_test(editor_collections_tests WIDGETS
  LIBS vl_ui
  SOURCES ElementIconsTest.cpp CollectionsTest.cpp)
vl_add_test(editor_image_steps_tests WIDGETS
  LIBS vl_ui
  SOURCES ImageStepsTest.cpp CropScreenTest.cpp)

# The crop sheet over the editor, grabbed.
vl_add_grab_test(editor_crop_grab
  LIBS vl_ui
  SOURCES CropSheetGrab.cpp)
