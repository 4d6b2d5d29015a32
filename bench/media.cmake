# The video reader's step and seek, and the sky video export frames' memory;
# bench/CMakeLists.txt includes this file.
add_executable(vl_media_bench ${CMAKE_CURRENT_LIST_DIR}/media_bench.cpp)
vl_target_defaults(vl_media_bench)
target_link_libraries(vl_media_bench PRIVATE vl_ui benchmark::benchmark)
target_compile_definitions(vl_media_bench PRIVATE VISTALOOM_BENCH_RESOURCE_DIR="${VISTALOOM_RESOURCE_DIR}")
add_dependencies(vl_media_bench vl_resources)
