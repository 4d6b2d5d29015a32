vl_add_test(browse_demo_viewers_tests WIDGETS LIBS vl_ui SOURCES DemoViewersTest.cpp)
