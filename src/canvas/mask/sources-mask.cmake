vl_sources(UI Brush.cpp BrushCircleView.cpp MaskComposition.cpp PDLDrawView.cpp)
