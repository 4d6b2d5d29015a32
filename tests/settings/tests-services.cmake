vl_add_test(settings_services_tests WIDGETS
  LIBS vl_ui
  SOURCES AdManager2Test.cpp KestruneAnalyticsTest.cpp WelcomeViewControllerTest.cpp)
