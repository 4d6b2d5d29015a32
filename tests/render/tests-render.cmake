vl_add_test(render_core_tests LIBS vl_render
  SOURCES RenderTestSupport.cpp KernelTests.cpp KernelWalkTests.cpp GoldenRenderTests.cpp RenderChainTests.cpp
          KestruneCoreTests.cpp
          PreparedStageCacheTests.cpp)
