vl_add_test(canvas_element_view_tests WIDGETS
  LIBS vl_ui
  SOURCES ElementGeometryTest.cpp ElementViewTest.cpp ElementGestureTest.cpp ElementStateTest.cpp
          ElementRenderPassTest.cpp ElementFlareTest.cpp)
