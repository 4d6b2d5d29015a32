vl_add_test(ai_edit_result_tests WIDGETS
  LIBS vl_ui
  SOURCES KestruneImageViewTest.cpp)
