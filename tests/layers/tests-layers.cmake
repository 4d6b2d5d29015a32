vl_add_test(layer_order_tests
  LIBS Qt6::Core
  SOURCES LayerOrderTest.cpp)
# The order the build chains the layers' libraries in, as "platform,common,...".
list(JOIN VL_LAYER_ORDER "," _vl_layer_order)
vl_test_definitions(layer_order_tests VISTALOOM_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                    VISTALOOM_LAYER_ORDER="${_vl_layer_order}")

# A call that runs up the order fails to link where the lower layer's tests
# link: the same render-layer file links with vl_render when it calls the
# storage layer below, and fails, naming the function, when it calls the
# widgets layer above. Both programs are built only by their tests.
foreach(_probe descending climbing)
  add_executable(vl_layer_${_probe}_call EXCLUDE_FROM_ALL ${VL_TEST_DIR}/ClimbingCall.cpp)
  vl_target_defaults(vl_layer_${_probe}_call)
  set_target_properties(vl_layer_${_probe}_call PROPERTIES AUTOMOC OFF)
  target_link_libraries(vl_layer_${_probe}_call PRIVATE vl_render)
  add_test(NAME layer_${_probe}_call
           COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target vl_layer_${_probe}_call)
  # One build of the tree at a time.
  set_tests_properties(layer_${_probe}_call PROPERTIES LABELS unit RESOURCE_LOCK vl_build_tree TIMEOUT 600)
endforeach()
target_compile_definitions(vl_layer_climbing_call PRIVATE VISTALOOM_PROBE_CLIMBS)
set_tests_properties(layer_climbing_call PROPERTIES
  PASS_REGULAR_EXPRESSION "undefined (symbol|reference)[^\n]*ViewStyling::shadowRadius")
