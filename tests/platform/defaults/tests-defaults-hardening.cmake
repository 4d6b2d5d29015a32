vl_add_test(platform_defaults_hardening_tests
  LIBS vl_platform
  SOURCES UserDefaultsHardeningTest.cpp)
