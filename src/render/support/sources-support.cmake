vl_sources(CORE PointMath.cpp Reusable.cpp ConnectionErrors.cpp BlendModeDraw.cpp)
