vl_add_test(media_export_tests
  LIBS vl_ui
  SOURCES AnimationVideoWriterTest.cpp GifWriterTest.cpp LivePhotoTest.cpp StillImageTimeTrackTest.cpp)
