# The lens-flare benchmark; bench/CMakeLists.txt includes this file.
add_executable(vl_flares_bench ${CMAKE_CURRENT_LIST_DIR}/flares_bench.cpp)
vl_target_defaults(vl_flares_bench)
target_link_libraries(vl_flares_bench PRIVATE vl_ui benchmark::benchmark)
target_compile_definitions(vl_flares_bench PRIVATE VISTALOOM_BENCH_RESOURCE_DIR="${VISTALOOM_RESOURCE_DIR}")
add_dependencies(vl_flares_bench vl_resources)
