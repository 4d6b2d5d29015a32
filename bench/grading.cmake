# The adjustments panel's histogram refresh beside a default-chain render;
# bench/CMakeLists.txt includes this file.
add_executable(vl_grading_bench ${CMAKE_CURRENT_LIST_DIR}/grading_bench.cpp)
vl_target_defaults(vl_grading_bench)
target_link_libraries(vl_grading_bench PRIVATE vl_core benchmark::benchmark)
target_compile_definitions(vl_grading_bench PRIVATE VISTALOOM_BENCH_RESOURCE_DIR="${VISTALOOM_RESOURCE_DIR}")
add_dependencies(vl_grading_bench vl_resources)
