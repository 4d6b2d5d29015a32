# Masonry placement at two sizes; bench/CMakeLists.txt includes this file.
add_executable(vl_masonry_bench ${CMAKE_CURRENT_LIST_DIR}/masonry_bench.cpp)
vl_target_defaults(vl_masonry_bench)
target_link_libraries(vl_masonry_bench PRIVATE vl_ui benchmark::benchmark)
