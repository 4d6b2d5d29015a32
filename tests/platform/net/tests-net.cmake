vl_add_test(platform_net_tests
  LIBS vl_platform
  SOURCES HttpClientTest.cpp CallableClientTest.cpp AnalyticsClientTest.cpp HttpRemoteConfigClientTest.cpp)
