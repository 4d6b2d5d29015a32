# The element-picture benchmark; bench/CMakeLists.txt includes this file.
add_executable(vl_element_bench ${CMAKE_CURRENT_LIST_DIR}/element_bench.cpp)
vl_target_defaults(vl_element_bench)
target_link_libraries(vl_element_bench PRIVATE vl_ui benchmark::benchmark)
target_compile_definitions(vl_element_bench PRIVATE VISTALOOM_BENCH_RESOURCE_DIR="${VISTALOOM_RESOURCE_DIR}")
add_dependencies(vl_element_bench vl_resources)
