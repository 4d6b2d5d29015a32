# The stock masks each base photo starts from (radial, linear, gradient, edge,
# the radial preview and the inverted forms), into <build>/resources/images.
add_executable(vl_stock_masks ${VL_TOOL_DIR}/generate.cpp)
target_link_libraries(vl_stock_masks PRIVATE Qt6::Gui)
target_compile_options(vl_stock_masks PRIVATE -Wall -Wextra -Werror)
set_target_properties(vl_stock_masks PROPERTIES AUTOMOC OFF)

set(_vl_stock_masks_stamp ${CMAKE_BINARY_DIR}/tools/stock_masks.stamp)
add_custom_command(OUTPUT ${_vl_stock_masks_stamp}
  COMMAND $<TARGET_FILE:vl_stock_masks> ${VISTALOOM_RESOURCE_DIR}/images ${_vl_stock_masks_stamp}
  DEPENDS vl_stock_masks
  COMMENT "Generating stock masks"
  VERBATIM)
add_custom_target(vl_stock_masks_generated DEPENDS ${_vl_stock_masks_stamp})
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR}
  CALL add_dependencies vl_resources vl_stock_masks_generated)
