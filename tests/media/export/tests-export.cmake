vl_add_test(media_export_tests
  LIBS vl_ui
  SOURCES AnimationVideoWriterTest.cpp GifWriterTest.cpp LivePhotoTest.cpp StillImageTimeTrackTest.cpp
          ExportFileNamesTest.cpp)
vl_add_test(media_export_sheet_tests WIDGETS
  LIBS vl_ui
  SOURCES ExportSheetTest.cpp)
vl_add_test(media_animation_export_tests WIDGETS
  LIBS vl_ui
  SOURCES AnimationExportTest.cpp)
# The options sheet and the HUD's check mark, grabbed for a reviewer.
vl_add_grab_test(media_export_grab
  LIBS vl_ui
  SOURCES ExportGrab.cpp)
vl_add_test(media_animation_export_water_tests WIDGETS
  LIBS vl_ui
  SOURCES AnimationExportWaterTest.cpp)
