vl_add_test(editor_selection_tests WIDGETS
  LIBS vl_ui
  SOURCES EditorUndoRedoTest.cpp EditorSelectionTest.cpp LayerOrderEndToEndTest.cpp
          LayersPopoverTest.cpp)
