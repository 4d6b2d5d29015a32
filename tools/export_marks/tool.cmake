# Draws the export HUD's failure mark into <build>/resources/images.
add_executable(vl_export_marks ${VL_TOOL_DIR}/generate.cpp)
target_include_directories(vl_export_marks PRIVATE ${PROJECT_SOURCE_DIR}/tools)
target_link_libraries(vl_export_marks PRIVATE Qt6::Gui)
target_compile_options(vl_export_marks PRIVATE -Wall -Wextra -Werror)
set_target_properties(vl_export_marks PROPERTIES AUTOMOC OFF)

set(_vl_export_marks_out ${VISTALOOM_RESOURCE_DIR}/images/errormark.png)
add_custom_command(OUTPUT ${_vl_export_marks_out}
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
          $<TARGET_FILE:vl_export_marks> ${VISTALOOM_RESOURCE_DIR}/images
  DEPENDS vl_export_marks
  COMMENT "Generating the export marks"
  VERBATIM)
add_custom_target(vl_export_marks_generated DEPENDS ${_vl_export_marks_out})
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR}
  CALL add_dependencies vl_resources vl_export_marks_generated)
