vl_add_test(render_lens_tests LIBS vl_render
  SOURCES LensTestSupport.cpp LensFilterTests.cpp LensFastPathTests.cpp ReflectionAndElementTests.cpp
          EffectCatalogueTests.cpp LensRowFormsTests.cpp LensToleranceTests.cpp)
