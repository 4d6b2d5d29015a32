vl_add_test(model_session_file_tests
  LIBS vl_model
  SOURCES SessionFileTest.cpp)
