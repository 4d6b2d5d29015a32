vl_sources(PLATFORM HttpClient.cpp CallableClient.cpp AnalyticsClient.cpp HttpRemoteConfigClient.cpp)
