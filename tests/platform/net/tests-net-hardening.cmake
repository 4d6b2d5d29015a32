vl_add_test(platform_net_hostile_tests
  LIBS vl_core
  SOURCES HostileServerTest.cpp)
