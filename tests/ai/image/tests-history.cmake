vl_add_test(ai_image_history_thesaurus_tests WIDGETS
  LIBS vl_ui
  SOURCES KestrunePromptHistoryTest.cpp)
vl_add_test(ai_image_demo_styles_tests WIDGETS
  LIBS vl_ui
  SOURCES DemoStylesViewTest.cpp)
