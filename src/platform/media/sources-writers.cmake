vl_sources(PLATFORM VideoWriter.cpp GifWriter.cpp)
