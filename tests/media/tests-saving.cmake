vl_add_test(media_saving_tests WIDGETS
  LIBS vl_ui
  SOURCES PromptSaveTest.cpp)
