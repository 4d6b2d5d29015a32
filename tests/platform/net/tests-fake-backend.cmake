vl_add_test(platform_fake_backend_tests
  LIBS vl_platform vl_fake_backend
  SOURCES FakeBackendTest.cpp FakeBackendConnectionsTest.cpp)
