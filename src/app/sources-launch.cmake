vl_sources(CORE RatingPrompt.cpp VersionTracker.cpp)
