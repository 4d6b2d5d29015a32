# The animation export's writers (video, GIF, paired photo) next to the ffmpeg
# command line and to one thread; bench/CMakeLists.txt includes this file.
add_executable(vl_export_bench ${CMAKE_CURRENT_LIST_DIR}/export_bench.cpp)
vl_target_defaults(vl_export_bench)
target_link_libraries(vl_export_bench PRIVATE vl_ui benchmark::benchmark)
