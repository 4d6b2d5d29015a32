# The result viewers' shared save-to-file flow and pieces, and the before/after viewer.
vl_sources(UI
  ResultSaving.cpp
  ResultViewerParts.cpp
  UpscaleImageHost.cpp
  UpscaleImageView.cpp)
