vl_add_test(ai_kestrune_video_tests WIDGETS LIBS vl_ui SOURCES KestruneVideoTest.cpp)
