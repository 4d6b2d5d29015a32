vl_sources(CORE VideoDownload.cpp)
