vl_add_test(editor_state_tables_tests
  LIBS vl_ui
  SOURCES EditorLayoutFramesTest.cpp EditorScreenPlacementTest.cpp ViewStateConfigurationTest.cpp)
vl_add_test(editor_view_states_tests WIDGETS
  LIBS vl_ui
  SOURCES EditorViewStatesTest.cpp)

# The editor in the scene state, grabbed.
vl_add_grab_test(editor_scene_grab
  LIBS vl_ui
  SOURCES EditorSceneStateGrabTest.cpp)
