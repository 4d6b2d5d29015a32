vl_sources(RENDER Histogram.cpp HistogramChannel.cpp HistogramView.cpp Equalization.cpp)
