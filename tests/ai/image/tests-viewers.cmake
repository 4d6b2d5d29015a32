vl_add_test(ai_viewer_tests WIDGETS
  LIBS vl_ui
  SOURCES ResultSavingTest.cpp UpscaleImageViewerTest.cpp OrvineImageViewerTest.cpp)
