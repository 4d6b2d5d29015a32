vl_add_test(layer_order_tests
  LIBS Qt6::Core
  SOURCES LayerOrderTest.cpp)
target_compile_definitions(layer_order_tests PRIVATE VISTALOOM_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
