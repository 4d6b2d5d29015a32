vl_add_test(editor_state_tables_tests
  LIBS vl_ui
  SOURCES EditorLayoutFramesTest.cpp ViewStateConfigurationTest.cpp)
vl_add_test(editor_view_states_tests WIDGETS
  LIBS vl_ui
  SOURCES EditorViewStatesTest.cpp)

# The editor in the scene state, grabbed offscreen and, when xvfb-run is
# installed, on an X server; the pictures land in <build>/screenshots.
add_executable(editor_scene_grab_tests
  ${VL_TEST_DIR}/EditorSceneStateGrabTest.cpp
  ${VL_TEST_DIR}/../canvas/view/canvas_grab_main.cpp)
vl_target_defaults(editor_scene_grab_tests)
target_sources(editor_scene_grab_tests PRIVATE ${VL_SANITIZER_TEST_SOURCES})
target_link_libraries(editor_scene_grab_tests PRIVATE vl_test_support vl_ui Qt6::Widgets)
target_compile_definitions(editor_scene_grab_tests PRIVATE
  VISTALOOM_TEST_RESOURCE_DIR="${VISTALOOM_RESOURCE_DIR}"
  VISTALOOM_GRAB_DIR="${CMAKE_BINARY_DIR}/screenshots")
add_dependencies(editor_scene_grab_tests vl_resources)
add_test(NAME editor_scene_grab_offscreen COMMAND editor_scene_grab_tests)
set_tests_properties(editor_scene_grab_offscreen PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120)
find_program(VL_XVFB_RUN xvfb-run)
if(VL_XVFB_RUN)
  add_test(NAME editor_scene_grab_xvfb
    COMMAND ${VL_XVFB_RUN} -a -s "-screen 0 1280x800x24" $<TARGET_FILE:editor_scene_grab_tests>)
  set_tests_properties(editor_scene_grab_xvfb PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=xcb" TIMEOUT 120)
endif()
