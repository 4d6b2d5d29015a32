vl_add_test(ai_user_keep_tests LIBS vl_core SOURCES KestruneUserKeepTest.cpp)
