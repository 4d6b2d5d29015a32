vl_add_test(model_session_file_tests
  LIBS vl_core
  SOURCES SessionFileTest.cpp)
