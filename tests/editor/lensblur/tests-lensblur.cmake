vl_add_test(lensblur_preview_tests LIBS vl_core
  SOURCES BlurPreviewTests.cpp)
vl_add_test(lensblur_panel_tests LIBS vl_ui
  SOURCES LensBlurPanelTest.cpp)
# The pictures come from their own build step, not from vl_resources.
vl_test_depends(lensblur_preview_tests vl_blur_previews_generated)
vl_add_test(lensblur_editor_tests WIDGETS
  LIBS vl_ui
  SOURCES LensBlurEditorTest.cpp)
vl_test_depends(lensblur_editor_tests vl_blur_previews_generated)

# The lens-blur sidebar beside the editor after a type choice, offscreen and under Xvfb.
vl_add_grab_test(editor_lensblur_grab
  LIBS vl_ui
  SOURCES LensBlurGrabTest.cpp)
vl_test_depends(editor_lensblur_grab_tests vl_blur_previews_generated)
