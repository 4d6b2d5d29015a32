vl_add_test(editor_panels_tests WIDGETS
  LIBS vl_ui
  SOURCES ToolCatalogueTest.cpp PickerCellsTest.cpp StartupStringsTest.cpp)

# Not a test: shows the strips and saves a screenshot for a reviewer.
add_executable(panel_strips_screenshot ${VL_TEST_DIR}/PanelStripsScreenshot.cpp)
vl_target_defaults(panel_strips_screenshot)
target_link_libraries(panel_strips_screenshot PRIVATE vl_ui)
target_compile_definitions(panel_strips_screenshot PRIVATE
  VISTALOOM_SCREENSHOT_RESOURCE_DIR="${VISTALOOM_RESOURCE_DIR}")
add_dependencies(panel_strips_screenshot vl_resources)
