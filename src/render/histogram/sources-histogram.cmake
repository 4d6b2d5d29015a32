vl_sources(CORE Histogram.cpp HistogramChannel.cpp HistogramView.cpp Equalization.cpp)
