vl_sources(AI UpscaleRequest.cpp)
vl_sources(AI KestruneUpscale.cpp UpscaleView.cpp)
