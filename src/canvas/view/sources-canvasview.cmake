vl_sources(UI
  Autoresizing.cpp
  CanvasHost.cpp
  CanvasImageView.cpp
  CanvasView.cpp
  CompositingEffect.cpp
  CompositingFilterStrings.cpp
)
