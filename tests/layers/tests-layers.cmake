vl_add_test(layer_order_tests
  LIBS Qt6::Core
  SOURCES LayerOrderTest.cpp)
vl_test_definitions(layer_order_tests VISTALOOM_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
