vl_add_test(resource_sound_tests
  LIBS vl_platform Qt6::Multimedia
  SOURCES InterfaceSoundsTest.cpp)
