vl_sources(CORE UpscaleRequest.cpp)
vl_sources(UI KestruneUpscale.cpp UpscaleView.cpp)
