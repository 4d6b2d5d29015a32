vl_add_test(media_video_view_tests WIDGETS
  LIBS vl_ui
  SOURCES KestruneVideoViewTest.cpp)
