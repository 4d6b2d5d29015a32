vl_sources(MEDIA VideoDownload.cpp)
