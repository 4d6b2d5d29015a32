# The mask painting benchmark; bench/CMakeLists.txt includes this file.
add_executable(vl_masks_bench ${CMAKE_CURRENT_LIST_DIR}/masks_bench.cpp)
vl_target_defaults(vl_masks_bench)
target_link_libraries(vl_masks_bench PRIVATE vl_ui benchmark::benchmark)
target_compile_definitions(vl_masks_bench PRIVATE VISTALOOM_BENCH_RESOURCE_DIR="${VISTALOOM_RESOURCE_DIR}")
add_dependencies(vl_masks_bench vl_resources)
