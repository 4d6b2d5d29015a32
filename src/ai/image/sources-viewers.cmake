# The result viewers' shared save-to-file flow and pieces, the generated-image
# viewer and the before/after viewer.
vl_sources(AI
  OrvineImageHost.cpp
  OrvineImageView.cpp
  ResultSaving.cpp
  ResultViewerParts.cpp
  UpscaleImageHost.cpp
  UpscaleImageView.cpp)
