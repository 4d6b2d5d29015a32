vl_add_test(ai_thesaurus_tests
  LIBS vl_core
  SOURCES ThesaurusTest.cpp)
