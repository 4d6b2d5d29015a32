# The preset thumbnail batch benchmark; bench/CMakeLists.txt includes this file.
add_executable(vl_thumbnail_bench ${CMAKE_CURRENT_LIST_DIR}/thumbnail_bench.cpp)
vl_target_defaults(vl_thumbnail_bench)
target_link_libraries(vl_thumbnail_bench PRIVATE vl_core benchmark::benchmark)
target_compile_definitions(vl_thumbnail_bench PRIVATE VISTALOOM_BENCH_RESOURCE_DIR="${VISTALOOM_RESOURCE_DIR}")
add_dependencies(vl_thumbnail_bench vl_resources)
