# The widget gallery: one window with the control widgets side by side,
# saved as a PNG screenshot (`vl_widget_gallery --gallery out.png`). Not part
# of the resources; run by hand under Xvfb and by the gallery test offscreen.
add_executable(vl_widget_gallery ${VL_TOOL_DIR}/main.cpp ${VL_TOOL_DIR}/WidgetGallery.cpp)
vl_target_defaults(vl_widget_gallery)
vl_sanitized_program(vl_widget_gallery)
target_include_directories(vl_widget_gallery PRIVATE ${VL_TOOL_DIR})
target_link_libraries(vl_widget_gallery PRIVATE vl_ui Qt6::Widgets)
target_compile_definitions(vl_widget_gallery PRIVATE VL_GALLERY_RESOURCE_DIR="${VISTALOOM_RESOURCE_DIR}")
