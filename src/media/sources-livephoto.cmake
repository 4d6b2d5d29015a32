vl_sources(UI StillImageTimeTrack.cpp PairedMovieWriter.cpp LivePhoto.cpp)
