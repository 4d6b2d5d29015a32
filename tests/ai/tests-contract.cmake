vl_add_test(ai_prompt_screen_contract_tests WIDGETS
  LIBS vl_ui vl_fake_backend
  SOURCES PromptScreenContractTest.cpp)
