vl_add_test(layer_order_tests
  LIBS Qt6::Core
  SOURCES LayerOrderTest.cpp)
# The order the build chains the layers' libraries in, as "platform,common,...".
list(JOIN VL_LAYER_ORDER "," _vl_layer_order)
vl_test_definitions(layer_order_tests VISTALOOM_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                    VISTALOOM_LAYER_ORDER="${_vl_layer_order}")
