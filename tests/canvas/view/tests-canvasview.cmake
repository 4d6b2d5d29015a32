vl_add_test(canvas_view_tests WIDGETS
  LIBS vl_ui
  SOURCES CanvasViewGeometryTest.cpp CanvasViewTreeTest.cpp CanvasCompositingTest.cpp CanvasSnapshotTest.cpp
    CanvasAreaClipTest.cpp CanvasHostTeardownTest.cpp)
