vl_sources(CORE UpscaleRequest.cpp)
