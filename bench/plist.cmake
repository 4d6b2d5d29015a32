# The property-list reading benchmark; bench/CMakeLists.txt includes this file.
add_executable(vl_plist_bench ${CMAKE_CURRENT_LIST_DIR}/plist_bench.cpp)
vl_target_defaults(vl_plist_bench)
target_link_libraries(vl_plist_bench PRIVATE vl_core benchmark::benchmark)
