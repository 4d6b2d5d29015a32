vl_add_test(widgets_feedback_alerts_hud_tests WIDGETS
  LIBS vl_ui
  SOURCES AlertControllerTest.cpp ProgressHUDTest.cpp ProgressViewTest.cpp ViewHelpersTest.cpp
          ButtonHelpersTest.cpp)
