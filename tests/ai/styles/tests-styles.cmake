vl_add_test(ai_styles_tests WIDGETS LIBS vl_ui SOURCES ImageStylesTest.cpp)
