vl_add_test(ai_launcher_tests WIDGETS
  LIBS vl_ui
  SOURCES ToolLauncherTest.cpp)
