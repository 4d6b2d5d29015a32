vl_add_test(platform_remote_services_tests
  LIBS vl_platform
  SOURCES ImageDownloadTest.cpp PredictionClientTest.cpp ImageModelClientTest.cpp CloudDatabaseClientTest.cpp)
