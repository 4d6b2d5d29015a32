# Painting the visible part of the projects grid, 12 against 300 projects;
# bench/CMakeLists.txt includes this file.
add_executable(vl_browse_bench ${CMAKE_CURRENT_LIST_DIR}/browse_bench.cpp)
vl_target_defaults(vl_browse_bench)
target_link_libraries(vl_browse_bench PRIVATE vl_ui Qt6::Widgets benchmark::benchmark)
