vl_add_test(settings_news_tests WIDGETS LIBS vl_ui SOURCES NewsViewControllerTest.cpp)
