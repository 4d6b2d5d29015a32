# The delimited-text reader benchmark; bench/CMakeLists.txt includes this file.
add_executable(vl_csv_bench ${CMAKE_CURRENT_LIST_DIR}/csv_bench.cpp)
vl_target_defaults(vl_csv_bench)
target_link_libraries(vl_csv_bench PRIVATE vl_core benchmark::benchmark)
target_compile_definitions(vl_csv_bench PRIVATE VISTALOOM_BENCH_TABLE_DIR="${PROJECT_SOURCE_DIR}/resources/tables")
