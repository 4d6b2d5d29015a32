# The lens-blur benchmark; bench/CMakeLists.txt includes this file.
add_executable(vl_lens_bench ${CMAKE_CURRENT_LIST_DIR}/LensBenchmark.cpp)
vl_target_defaults(vl_lens_bench)
target_link_libraries(vl_lens_bench PRIVATE vl_core benchmark::benchmark)
target_compile_definitions(vl_lens_bench PRIVATE VISTALOOM_BENCH_RESOURCE_DIR="${VISTALOOM_RESOURCE_DIR}")
add_dependencies(vl_lens_bench vl_resources)
