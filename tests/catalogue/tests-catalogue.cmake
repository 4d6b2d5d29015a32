vl_add_test(catalogue_tests
  LIBS vl_catalogue
  SOURCES CSVTest.cpp OELoadManagerTest.cpp KestruneDataTest.cpp CatalogueResourcesTest.cpp)
# The resource test reads the tables and generated images of the build tree.
vl_test_depends(catalogue_tests vl_resources)
vl_test_definitions(catalogue_tests VL_TEST_RESOURCE_DIR="${VISTALOOM_RESOURCE_DIR}")
