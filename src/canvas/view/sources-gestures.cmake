vl_sources(UI CanvasGestureRouter.cpp)
