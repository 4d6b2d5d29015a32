# The stock-photo grid's waterfall layout at two sizes; bench/CMakeLists.txt includes this file.
add_executable(vl_stockphotos_bench ${CMAKE_CURRENT_LIST_DIR}/stockphotos_bench.cpp)
vl_target_defaults(vl_stockphotos_bench)
target_link_libraries(vl_stockphotos_bench PRIVATE vl_ui benchmark::benchmark)
