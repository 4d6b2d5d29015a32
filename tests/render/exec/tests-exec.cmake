vl_add_test(render_exec_tests LIBS vl_render
  SOURCES ../RenderTestSupport.cpp UnsharpMaskRowTests.cpp GuidePlaneTests.cpp IdentityStageTests.cpp
          WorkspaceLendingTests.cpp StreamedBandTests.cpp)
