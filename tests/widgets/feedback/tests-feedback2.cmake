vl_add_test(feedback_toast_tests WIDGETS
  LIBS vl_ui
  SOURCES DropsTest.cpp ToastPresentationTest.cpp DropViewTest.cpp)
vl_add_test(feedback_activity_hud_tests WIDGETS
  LIBS vl_ui
  SOURCES PDLRNActivityViewTest.cpp RNProgressViewsTest.cpp)
vl_add_test(feedback_loading_tests WIDGETS
  LIBS vl_ui
  SOURCES LoadingIndicatorTest.cpp LoadingAnimationsTest.cpp)
