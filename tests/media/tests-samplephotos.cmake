vl_add_test(media_samplephotos_tests WIDGETS
  LIBS vl_ui
  SOURCES SamplePhotosViewTest.cpp)
# One case reads the demonstration photos the build generates.
vl_test_depends(media_samplephotos_tests vl_resources)
