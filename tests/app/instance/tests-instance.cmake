# The program started twice over one home folder: real processes of the
# built program on the offscreen platform.
vl_add_test(app_instance_tests LIBS vl_platform SOURCES SingleInstanceTest.cpp)
vl_test_depends(app_instance_tests vistaloom)
vl_test_definitions(app_instance_tests VISTALOOM_PROGRAM_PATH="$<TARGET_FILE:vistaloom>")
# The running program takes handed pictures as dropped ones.
vl_add_test(app_handed_files_tests WIDGETS LIBS vl_ui SOURCES HandedFilesTest.cpp)
