# The editor's render and canvas benchmark; bench/CMakeLists.txt includes this file.
add_executable(vl_editor_bench ${CMAKE_CURRENT_LIST_DIR}/editor_bench.cpp)
vl_target_defaults(vl_editor_bench)
target_link_libraries(vl_editor_bench PRIVATE vl_ui benchmark::benchmark)
target_compile_definitions(vl_editor_bench PRIVATE VISTALOOM_BENCH_RESOURCE_DIR="${VISTALOOM_RESOURCE_DIR}")
add_dependencies(vl_editor_bench vl_resources)
