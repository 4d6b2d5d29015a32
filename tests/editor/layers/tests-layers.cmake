vl_add_test(editor_layers_layout_tests
  LIBS vl_ui
  SOURCES LayersPanelLayoutTest.cpp)
vl_add_test(editor_layers_tests WIDGETS
  LIBS vl_ui
  SOURCES LayerCellTest.cpp LayersPanelTest.cpp LayersReorderTest.cpp)
vl_add_grab_test(editor_layers_grab
  LIBS vl_ui
  SOURCES LayersPanelGrab.cpp)
vl_add_test(editor_layers_blend_water_tests WIDGETS
  LIBS vl_ui
  SOURCES LayersBlendWaterTest.cpp)
