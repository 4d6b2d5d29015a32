vl_add_test(app_remote_settings_trust_tests
  LIBS vl_core
  SOURCES RemoteSettingsTrustTest.cpp)
