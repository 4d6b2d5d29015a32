vl_sources(CANVAS
  Autoresizing.cpp
  CanvasHost.cpp
  CanvasImageView.cpp
  CanvasView.cpp
  CompositingEffect.cpp
  CompositingFilterStrings.cpp
)
