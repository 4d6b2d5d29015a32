vl_add_test(ai_user_tests LIBS vl_core SOURCES KestruneUserTest.cpp)
