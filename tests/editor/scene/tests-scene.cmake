vl_add_test(editor_scene_slider_tests WIDGETS
  LIBS vl_ui
  SOURCES SceneToolbarTest.cpp ToolSliderTest.cpp)

# The program's window: the scene toolbar, the slider and the sidebar's menu item.
vl_add_grab_test(editor_scene_window
  LIBS vl_ui
  SOURCES SceneWindowGrabTest.cpp)
