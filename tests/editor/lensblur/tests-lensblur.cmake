vl_add_test(lensblur_preview_tests LIBS vl_core
  SOURCES BlurPreviewTests.cpp)
# The pictures come from the build step, not from vl_resources.
add_dependencies(lensblur_preview_tests vl_blur_previews_generated)
