vl_add_test(resource_sound_tests
  LIBS vl_platform
  SOURCES InterfaceSoundsTest.cpp)
