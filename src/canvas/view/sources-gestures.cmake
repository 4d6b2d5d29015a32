vl_sources(CANVAS CanvasGestureRouter.cpp)
