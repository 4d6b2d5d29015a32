vl_add_test(editor_sky_video_tests WIDGETS
  LIBS vl_ui vl_clip_encoder
  SOURCES SkyVideoTest.cpp SkyFramesTest.cpp)
vl_add_test(editor_key_command_tests WIDGETS
  LIBS vl_ui
  SOURCES KeyCommandsTest.cpp)

# The video sky on the canvas with its slider part-way, after a drag.
vl_add_grab_test(editor_sky_video_grab
  LIBS vl_ui
  SOURCES SkyVideoGrab.cpp)
