vl_add_test(widgets_waiting_animation_tests WIDGETS
  LIBS vl_ui
  SOURCES WaitingAnimationTest.cpp)
vl_add_test(widgets_zoomable_tests WIDGETS
  LIBS vl_ui
  SOURCES ZoomableModifierTest.cpp)
vl_add_test(widgets_gallery_tests WIDGETS
  LIBS vl_ui
  SOURCES WidgetGalleryTest.cpp)
target_compile_definitions(widgets_gallery_tests PRIVATE VL_WIDGET_GALLERY="$<TARGET_FILE:vl_widget_gallery>")
add_dependencies(widgets_gallery_tests vl_widget_gallery)
