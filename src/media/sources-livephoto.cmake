vl_sources(MEDIA StillImageTimeTrack.cpp PairedMovieWriter.cpp LivePhoto.cpp)
