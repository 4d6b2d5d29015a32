# One frame of each waiting animation against its tick; bench/CMakeLists.txt includes this file.
add_executable(vl_widgets_bench ${CMAKE_CURRENT_LIST_DIR}/widgets_bench.cpp)
vl_target_defaults(vl_widgets_bench)
target_link_libraries(vl_widgets_bench PRIVATE vl_ui Qt6::Widgets benchmark::benchmark)
