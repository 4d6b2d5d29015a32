# The batch video queue's saving benchmark; bench/CMakeLists.txt includes this file.
add_executable(vl_videoqueue_bench ${CMAKE_CURRENT_LIST_DIR}/videoqueue_bench.cpp)
vl_target_defaults(vl_videoqueue_bench)
target_link_libraries(vl_videoqueue_bench PRIVATE vl_core benchmark::benchmark)
