vl_add_test(editor_screen_tests WIDGETS
  LIBS vl_ui
  SOURCES ScreenTest.cpp)

# The editor's grab after start-up. Its own entry point keeps the platform
# the caller chose, so it runs offscreen and, when xvfb-run is installed,
# again on an X server. The pictures land in <build>/screenshots.
add_executable(editor_screen_grab_tests
  ${VL_TEST_DIR}/ScreenTestGrab.cpp
  ${VL_TEST_DIR}/ScreenTestGrabMain.cpp)
vl_target_defaults(editor_screen_grab_tests)
target_sources(editor_screen_grab_tests PRIVATE ${VL_SANITIZER_TEST_SOURCES})
target_link_libraries(editor_screen_grab_tests PRIVATE vl_test_support vl_ui Qt6::Widgets Qt6::Test)
target_compile_definitions(editor_screen_grab_tests PRIVATE
  VISTALOOM_TEST_RESOURCE_DIR="${VISTALOOM_RESOURCE_DIR}"
  VISTALOOM_GRAB_DIR="${CMAKE_BINARY_DIR}/screenshots")
add_dependencies(editor_screen_grab_tests vl_resources)
add_test(NAME editor_screen_grab_offscreen COMMAND editor_screen_grab_tests)
set_tests_properties(editor_screen_grab_offscreen PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120)
find_program(VL_XVFB_RUN xvfb-run)
if(VL_XVFB_RUN)
  add_test(NAME editor_screen_grab_xvfb
    COMMAND ${VL_XVFB_RUN} -a -s "-screen 0 1280x800x24" $<TARGET_FILE:editor_screen_grab_tests>)
  set_tests_properties(editor_screen_grab_xvfb PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=xcb" TIMEOUT 120)
endif()
