vl_sources(PLATFORM PromptMetadata.cpp)
