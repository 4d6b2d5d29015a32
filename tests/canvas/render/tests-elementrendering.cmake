vl_add_test(canvas_element_render_tests LIBS vl_ui
  SOURCES ../../render/RenderTestSupport.cpp ElementRenderingTests.cpp ElementKernelTests.cpp)
