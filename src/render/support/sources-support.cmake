vl_sources(RENDER PointMath.cpp Reusable.cpp ConnectionErrors.cpp BlendModeDraw.cpp)
