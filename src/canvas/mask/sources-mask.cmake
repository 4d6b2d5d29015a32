vl_sources(CANVAS Brush.cpp BrushCircleView.cpp MaskComposition.cpp PDLDrawView.cpp)
